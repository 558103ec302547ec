#!/usr/bin/env bash
# The live three-way merge of byte files (MergeDriver merge: the diff controller comparing
# the three couples on its pool with the positional matcher, the merge controller stepped
# after each test pass) against GNU diff3 over the same files turned into one byte per line
# (`xxd -p -c1`, not timed), start-up included, on the files MergeDriver writes: 1,000,000
# bytes with 10,000 and 50,000 single-byte substitutions. Both must report the same hunks
# and conflicts before anything is timed. No target is set. Last measured, busy machine
# (3 paired runs, load average 26-39):
#   10,000 substitutions vs diff3  0.24  (library 0.20 s; 0.75 s, 0.87 x, before the
#                                        dependent excerpt's settling searched its range)
#   50,000 substitutions vs diff3  0.33  (library 0.74 s; 10.6 s, 5.56 x, before: every
#                                        result scanned the whole dependent list)
# Usage: bench/peers/merge.sh [RUNS]   (build MergeDriver first)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-5}
DRIVER=$PEERS_BIN/MergeDriver
[[ -x $DRIVER ]] || { echo "build MergeDriver first" >&2; exit 1; }

for subs in 10000 50000; do
  D=$PEERS_DATA/merge-$subs
  mkdir -p "$D"
  if [[ ! -s $D/right.hex ]]; then
    "$DRIVER" write "$D" 1000000 "$subs"
    for f in left ancestor right; do xxd -p -c1 "$D/$f" >"$D/$f.hex"; done
  fi
  d3=$(diff3 "$D/left.hex" "$D/ancestor.hex" "$D/right.hex" || true)
  want="hunks $(grep -c '^====' <<<"$d3") conflicts $(grep -c '^====$' <<<"$d3")"
  got=$("$DRIVER" merge "$D/left" "$D/ancestor" "$D/right")
  [[ $got == "$want" ]] || { echo "$subs: '$got' but diff3 '$want'" >&2; exit 1; }
  peer_compare "merge 1 MB, $subs substitutions vs diff3" "$RUNS" \
    "'$DRIVER' merge '$D/left' '$D/ancestor' '$D/right'" \
    "diff3 '$D/left.hex' '$D/ancestor.hex' '$D/right.hex' >/dev/null; true"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
