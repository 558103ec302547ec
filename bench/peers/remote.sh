#!/usr/bin/env bash
# Remote downloads as a whole process against curl, both from the same local servers (started
# here on 127.0.0.1 on free ports, stopped at the end). vsftpd: a 1 GiB file, and 2,000 files
# of 4 KiB over two connections (curl fetches them all in one run by URL globbing), and the
# listing of a folder of 100,000 files (parsed into the site cache) against curl's LIST; both
# reuse their connections. nginx and sshd: the same 1 GiB file over HTTP and over SFTP (a key
# login, the server key checked by its MD5 fingerprint). Run by hand after a build (never by CI):
#   bash bench/peers/remote.sh [RUNS]
# Inputs are generated under $PEERS_DATA and removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
DRIVER=$PEERS_BIN/RemoteDriver
[[ -x $DRIVER ]] || { echo "build RemoteDriver first" >&2; exit 1; }
for server in /usr/sbin/vsftpd /usr/sbin/nginx /usr/sbin/sshd; do
  [[ -x $server ]] || { echo "install $server first (scripts/install-deps.sh)" >&2; exit 1; }
done
D=$PEERS_DATA/remote
rm -rf "$D"
mkdir -p "$D/root/many" "$D/root/big" "$D/lib" "$D/peer"
chmod 755 "$D/root"
SERVERS=()
trap 'for pid in "${SERVERS[@]}"; do kill "$pid" 2>/dev/null; done; wait; rm -rf "$D"' EXIT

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
SERVERS+=($!)
wait_port() { for _ in $(seq 200); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return; sleep 0.05; done; }
wait_port "$PORT"
URL=ftp://127.0.0.1:$PORT

HTTP_PORT=$(free_port)
mkdir -p "$D/nginx/temp"
cat >"$D/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
pid $D/nginx/nginx.pid;
error_log $D/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $D/nginx/temp/body;
  proxy_temp_path $D/nginx/temp/proxy;
  fastcgi_temp_path $D/nginx/temp/fastcgi;
  uwsgi_temp_path $D/nginx/temp/uwsgi;
  scgi_temp_path $D/nginx/temp/scgi;
  server { listen 127.0.0.1:$HTTP_PORT; root $D/root; }
}
CONF
/usr/sbin/nginx -e "$D/nginx/error.log" -p "$D/nginx" -c "$D/nginx/nginx.conf" &
SERVERS+=($!)
wait_port "$HTTP_PORT"
HTTP_URL=http://127.0.0.1:$HTTP_PORT

# sshd with a throw-away host key admitting this user by a key of its own; as root in its
# own mount namespace with a tmpfs on /run (its privilege-separation folder).
SSH_PORT=$(free_port)
mkdir -p "$D/ssh"
ssh-keygen -q -t ed25519 -N '' -f "$D/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$D/ssh/client_key"
cp "$D/ssh/client_key.pub" "$D/ssh/authorized_keys"
cat >"$D/ssh/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $SSH_PORT
HostKey $D/ssh/host_key
PidFile none
AuthorizedKeysFile $D/ssh/authorized_keys
StrictModes no
UsePAM no
PermitRootLogin prohibit-password
Subsystem sftp internal-sftp
CONF
if [[ $(id -u) -eq 0 ]]; then
  unshare -m /bin/sh -c "mount -t tmpfs tmpfs /run && mkdir -p /run/sshd && exec /usr/sbin/sshd -D -e -f '$D/ssh/sshd_config'" 2>"$D/ssh/sshd.log" &
else
  /usr/sbin/sshd -D -e -f "$D/ssh/sshd_config" 2>"$D/ssh/sshd.log" &
fi
SERVERS+=($!)
wait_port "$SSH_PORT"
KEY=$D/ssh/client_key
MD5=$(ssh-keygen -l -E md5 -f "$D/ssh/host_key.pub" | sed 's/.*MD5:\([0-9a-f:]*\).*/\1/; s/://g')
SFTP_URL=sftp://$(id -un)@127.0.0.1:$SSH_PORT$D/root
CURL_SFTP="curl -s --key '$KEY' --pubkey '$KEY.pub' --hostpubmd5 $MD5"

# Same answers first: a benchmark that is fast but wrong is worthless.
"$DRIVER" get "$URL/1g.bin" "$D/lib.bin"
cmp "$D/lib.bin" "$D/root/1g.bin"
"$DRIVER" get "$HTTP_URL/1g.bin" "$D/lib.bin"
cmp "$D/lib.bin" "$D/root/1g.bin"
"$DRIVER" get "$SFTP_URL/1g.bin" "$D/lib.bin" "$KEY" "$MD5"
cmp "$D/lib.bin" "$D/root/1g.bin"
bash -c "$CURL_SFTP -o '$D/lib.bin' '$SFTP_URL/1g.bin'"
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
peer_compare "HTTP download 1 GiB vs curl" "$RUNS" \
  "'$DRIVER' get '$HTTP_URL/1g.bin' /dev/null" "curl -s -o /dev/null '$HTTP_URL/1g.bin'"
peer_compare "SFTP download 1 GiB vs curl" "$RUNS" \
  "'$DRIVER' get '$SFTP_URL/1g.bin' /dev/null '$KEY' $MD5" "$CURL_SFTP -o /dev/null '$SFTP_URL/1g.bin'"
