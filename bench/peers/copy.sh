#!/usr/bin/env bash
# The extended file copy as a whole process: a 1 GiB binary copy against cp (with and
# without the read-ahead advice on the source, from the page cache and cold) and a 256 MiB
# UTF-8 to UTF-16LE text-converting copy against iconv. Run by hand after a build (never
# by CI):
#   bash bench/peers/copy.sh [RUNS]
# Inputs are generated under $PEERS_DATA and removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
DRIVER=$PEERS_BIN/CopyDriver
[[ -x $DRIVER ]] || { echo "build CopyDriver first" >&2; exit 1; }
D=$PEERS_DATA/copy
rm -rf "$D"
mkdir -p "$D"
trap 'rm -rf "$D"' EXIT

echo "generating inputs under $D"
head -c 1G /dev/urandom >"$D/1g.bin"
python3 - "$D/256m.txt" <<'PY'
import random, sys
random.seed(1)
words = ["plain", "caf\u00e9", "na\u00efve", "\u65e5\u672c\u8a9e", "\u20ac12", "line", "x" * 12]
line = lambda: " ".join(random.choice(words) for _ in range(10)) + "\n"
block = "".join(line() for _ in range(20000)).encode("utf-8")
with open(sys.argv[1], "wb") as out:
    written = 0
    while written < 256 << 20:
        out.write(block)
        written += len(block)
PY
sync

# Same answers first: a benchmark that is fast but wrong is worthless.
"$DRIVER" binary "$D/1g.bin" "$D/copy.bin"
cmp "$D/copy.bin" "$D/1g.bin"
[[ $(stat -c %Y "$D/copy.bin") == $(stat -c %Y "$D/1g.bin") ]]
"$DRIVER" text "$D/256m.txt" "$D/lib.utf16"
iconv -f UTF-8 -t UTF-16LE "$D/256m.txt" >"$D/peer.utf16"
cmp "$D/lib.utf16" "$D/peer.utf16"
rm -f "$D/copy.bin" "$D/lib.utf16" "$D/peer.utf16"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "binary copy 1 GiB, cached, read-ahead advice vs cp" "$RUNS" \
  "'$DRIVER' binary '$D/1g.bin' '$D/copy.bin'" "cp '$D/1g.bin' '$D/copy.bin'" \
  "rm -f '$D/copy.bin'"
peer_compare "binary copy 1 GiB, cached, no advice vs cp" "$RUNS" \
  "'$DRIVER' binary '$D/1g.bin' '$D/copy.bin' no-read-ahead" "cp '$D/1g.bin' '$D/copy.bin'" \
  "rm -f '$D/copy.bin'"
peer_compare "binary copy 1 GiB, cold, read-ahead advice vs cp" "$RUNS" \
  "'$DRIVER' binary '$D/1g.bin' '$D/copy.bin'" "cp '$D/1g.bin' '$D/copy.bin'" \
  "rm -f '$D/copy.bin'; '$DRIVER' evict '$D/1g.bin'"
peer_compare "binary copy 1 GiB, cold, no advice vs cp" "$RUNS" \
  "'$DRIVER' binary '$D/1g.bin' '$D/copy.bin' no-read-ahead" "cp '$D/1g.bin' '$D/copy.bin'" \
  "rm -f '$D/copy.bin'; '$DRIVER' evict '$D/1g.bin'"
# The copy flushes its target to the disk before the target takes its name (a safe
# replacement); cp does not, so these rows give cp the same flush.
peer_compare "binary copy 1 GiB, cached, read-ahead advice vs cp + sync" "$RUNS" \
  "'$DRIVER' binary '$D/1g.bin' '$D/copy.bin'" "cp '$D/1g.bin' '$D/copy.bin' && sync '$D/copy.bin'" \
  "rm -f '$D/copy.bin'"
peer_compare "binary copy 1 GiB, cached, no advice vs cp + sync" "$RUNS" \
  "'$DRIVER' binary '$D/1g.bin' '$D/copy.bin' no-read-ahead" \
  "cp '$D/1g.bin' '$D/copy.bin' && sync '$D/copy.bin'" "rm -f '$D/copy.bin'"
peer_compare "text copy 256 MiB UTF-8 to UTF-16LE vs iconv" "$RUNS" \
  "'$DRIVER' text '$D/256m.txt' '$D/out.utf16'" \
  "iconv -f UTF-8 -t UTF-16LE '$D/256m.txt' >'$D/out.utf16'" "rm -f '$D/out.utf16'"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
