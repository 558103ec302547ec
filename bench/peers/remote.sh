#!/usr/bin/env bash
# Remote downloads as a whole process against curl, both from the same local vsftpd (started
# here on 127.0.0.1 on a free port, stopped at the end): a 1 GiB file, and 2,000 files of
# 4 KiB over two connections (curl fetches them all in one run by URL globbing), and the
# listing of a folder of 100,000 files (parsed into the site cache) against curl's LIST.
# Both reuse their connections. Run by hand after a build (never by CI):
#   bash bench/peers/remote.sh [RUNS]
# Inputs are generated under $PEERS_DATA and removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
DRIVER=$PEERS_BIN/RemoteDriver
[[ -x $DRIVER ]] || { echo "build RemoteDriver first" >&2; exit 1; }
[[ -x /usr/sbin/vsftpd ]] || { echo "install vsftpd first (scripts/install-deps.sh)" >&2; exit 1; }
D=$PEERS_DATA/remote
rm -rf "$D"
mkdir -p "$D/root/many" "$D/root/big" "$D/lib" "$D/peer"
chmod 755 "$D/root"
SERVER=
trap '[[ -n $SERVER ]] && kill "$SERVER" 2>/dev/null; rm -rf "$D"' EXIT

echo "generating inputs under $D"
head -c 1G /dev/urandom >"$D/root/1g.bin"
for i in $(seq -f '%04g' 0 1999); do head -c 4096 /dev/urandom >"$D/root/many/f$i"; done
(cd "$D/root/big" && seq -f 'file-%06g.txt' 0 99999 | xargs touch)

free_port() { /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
PORT=$(free_port)
PASV=$(free_port)
cat >"$D/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$PORT
background=NO
run_as_launching_user=YES
seccomp_sandbox=NO
anonymous_enable=YES
local_enable=NO
no_anon_password=YES
anon_root=$D/root
anon_world_readable_only=NO
connect_from_port_20=NO
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=$PASV
pasv_max_port=$((PASV + 50))
max_per_ip=0
max_clients=0
xferlog_enable=NO
syslog_enable=NO
CONF
/usr/sbin/vsftpd "$D/vsftpd.conf" &
SERVER=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break; sleep 0.05; done
URL=ftp://127.0.0.1:$PORT

# Same answers first: a benchmark that is fast but wrong is worthless.
"$DRIVER" get "$URL/1g.bin" "$D/lib.bin"
cmp "$D/lib.bin" "$D/root/1g.bin"
"$DRIVER" get-many "$URL/many" "$D/lib" 2000
curl -s --parallel --parallel-max 2 "$URL/many/f[0000-1999]" -o "$D/peer/f#1" 2>/dev/null
diff -r "$D/lib" "$D/root/many"
diff -r "$D/peer" "$D/root/many"
rm -f "$D/lib.bin"
"$DRIVER" list "$URL/big/" 100000
[[ $(curl -s "$URL/big/" | wc -l) -eq 100000 ]]

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "FTP download 1 GiB vs curl" "$RUNS" \
  "'$DRIVER' get '$URL/1g.bin' /dev/null" "curl -s -o /dev/null '$URL/1g.bin'"
peer_compare "FTP download 2,000 x 4 KiB, two connections, vs curl" "$RUNS" \
  "'$DRIVER' get-many '$URL/many' '$D/lib' 2000" \
  "curl -s --parallel --parallel-max 2 '$URL/many/f[0000-1999]' -o '$D/peer/f#1'" \
  "rm -f '$D'/lib/* '$D'/peer/*"
peer_compare "FTP listing of 100,000 files vs curl" "$RUNS" \
  "'$DRIVER' list '$URL/big/' 100000" "curl -s '$URL/big/' -o /dev/null"
