#!/usr/bin/env bash
# Parsing and applying large unified patches as whole processes against GNU patch
# (`patch -o out a < p`) and `git apply`, on the generated families of the patch benchmark
# (ZubUnixDiffApplyBench writes them). Every run's output is checked byte for byte.
# git apply rewrites its image once per run, which takes minutes on the thousands of runs
# of the 1 % and half-edited families: it is measured on the other two only.
# Usage: bench/peers/patch.sh [RUNS]   (build first)
#
# Last measured on the team machine (5 paired runs, under load from other builds; library
# time / peer time, whole processes reading, parsing, applying and writing):
#   1 % family (10,000 runs, 56 MB)           vs patch 1.09, displaced by 5 lines 1.08
#   every line changed (one run, 114 MB)      vs patch 0.96, displaced 1.04; vs git apply 0.79
#   half edited (200,000 lines)               vs patch 1.83 (1.1 to 1.6 in quieter runs)
#   handful (20,000 edits close together)     vs patch 1.27, displaced 0.93; vs git apply 0.01
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-5}
DRIVER=$PEERS_BIN/PatchDriver
[[ -x $DRIVER && -x $PEERS_BIN/zublib_bench ]] || { echo "build PatchDriver and zublib_bench first" >&2; exit 1; }
D=$PEERS_DATA/patch
mkdir -p "$D"
if [[ ! -s $D/handful.patch ]]; then
  VINDLE_PATCH_BENCH_DIR=$D "$PEERS_BIN/zublib_bench" --benchmark_filter='BM_PatchParse_' \
    --benchmark_min_time=0.01 >/dev/null
fi
for f in one-percent every-line half-edited handful; do
  "$DRIVER" "$D/$f.a" "$D/$f.patch" "$D/$f.mine" && cmp -s "$D/$f.mine" "$D/$f.b" ||
    { echo "$f: PatchDriver output differs" >&2; exit 1; }
  patch -s -o "$D/$f.gnu" "$D/$f.a" <"$D/$f.patch" && cmp -s "$D/$f.gnu" "$D/$f.b" ||
    { echo "$f: patch output differs" >&2; exit 1; }
  peer_compare "$f: apply vs patch" "$RUNS" \
    "$DRIVER $D/$f.a $D/$f.patch $D/$f.mine" "patch -s -o $D/$f.gnu $D/$f.a < $D/$f.patch"
  "$DRIVER" "$D/$f.displaced" "$D/$f.patch" "$D/$f.mine" 10 && cmp -s "$D/$f.mine" <(cat <(printf 'top 1\ntop 2\ntop 3\ntop 4\ntop 5\n') "$D/$f.b") ||
    { echo "$f: displaced output differs" >&2; exit 1; }
  # patch keeps a first run with less context before than after it at the top of the file.
  if patch -s -o "$D/$f.gnu" "$D/$f.displaced" <"$D/$f.patch" >/dev/null 2>&1; then
    peer_compare "$f: displaced by 5, vs patch" "$RUNS" \
      "$DRIVER $D/$f.displaced $D/$f.patch $D/$f.mine 10" "patch -s -o $D/$f.gnu $D/$f.displaced < $D/$f.patch"
  else
    echo "$f: displaced by 5: patch keeps the first run at the top and rejects it; not compared"
  fi
  [[ $f == every-line || $f == handful ]] || continue
  mkdir -p "$D/git"
  peer_compare "$f: apply vs git apply" "$RUNS" \
    "$DRIVER $D/$f.a $D/$f.patch $D/$f.mine" "cd $D/git && git apply -p0 ../$f.patch" \
    "cp $D/$f.a $D/git/f"
  cmp -s "$D/git/f" "$D/$f.b" || { echo "$f: git apply output differs" >&2; exit 1; }
done
