#!/usr/bin/env bash
# The diff controller's synchronous run until no work remains, as a whole process, against
# `cmp -l a b | wc -l` on two 100 MB files of the same length with 1 % of the bytes changed
# at random places. Usage: bench/peers/live-run.sh [RUNS]   (build first; the files are
# made once under $PEERS_DATA)
#
# Last measured on the team machine (3 paired runs, load average 18, builds beside):
#   100 MB, 1 % changed: ratio 4.24 (library 1.22 s, cmp -l | wc -l 0.29 s)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-5}
DRIVER=$PEERS_BIN/LiveRunDriver
[[ -x $DRIVER ]] || { echo "build LiveRunDriver first" >&2; exit 1; }

D=$PEERS_DATA
A=$D/live-run-a.bin
B=$D/live-run-b.bin
if [[ ! -s $A || ! -s $B ]]; then
  python3 - "$A" "$B" <<'PY'
import random, sys
rng = random.Random(163)
n = 100 * 1000 * 1000
a = bytearray(rng.randbytes(n))
b = bytearray(a)
for i in rng.sample(range(n), n // 100):
    b[i] = (b[i] + 1 + rng.randrange(255)) % 256
open(sys.argv[1], "wb").write(a)
open(sys.argv[2], "wb").write(b)
PY
fi

# The differing byte counts agree before anything is timed.
peer_same_output "$DRIVER $A $B" "cmp -l $A $B | wc -l"
peer_compare "100 MB, 1 % of the bytes changed: live run vs cmp -l | wc -l" "$RUNS" \
  "$DRIVER $A $B" "cmp -l $A $B | wc -l"
