#!/usr/bin/env bash
# The binary content document against cat: a 1 GiB file of seeded bytes read from disk
# sequentially through the facade in 16,384-byte blocks by BinaryDriver, and `cat f | wc -c`
# over the same file; both must count the same bytes. Warm page cache. The file is removed
# at the end unless KEEP=1.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

FILE=$PEERS_DATA/binary-1g.bin
DRIVER=$PEERS_BIN/BinaryDriver
RUNS=${RUNS:-5}
if [[ ! -f $FILE ]] || [[ $(stat -c %s "$FILE") -ne 1073741824 ]]; then
  /usr/bin/python3 -c '
import random, sys
random.seed(179)
out = sys.stdout.buffer
for _ in range(1024):
    out.write(random.randbytes(1 << 20))' > "$FILE"
fi

peer_same_output "'$DRIVER' '$FILE'" "cat '$FILE' | wc -c"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "binary: 1 GiB from disk in 16 KiB blocks (warm)" "$RUNS" \
  "'$DRIVER' '$FILE'" "cat '$FILE' | wc -c"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
[[ ${KEEP:-0} == 1 ]] || rm -f "$FILE"
