#!/usr/bin/env bash
# Throughput and memory of large command-line comparisons and merges, as whole processes,
# against GNU diff, diff3 and git, on seeded random word lines (about 52 bytes a line):
#   - 1,000,000 and 100,000 lines with 1 % of the lines replaced: `vindle --cli -u` vs
#     `diff -u` (and `git diff --no-index` for the larger pair); the patch must turn the
#     first file into the second with GNU patch;
#   - 1,000,000-line clean three-way merge: `vindle -q --mode merge3 base l r -o out` vs
#     `diff3 -m -E l base r` (its result byte for byte) and `git merge-file -p`;
#   - 100,000-line merge with conflicts everywhere (one line in ten changed on both sides)
#     vs `diff3 -m -E` (both end with 1);
#   - peak memory of the 1,000,000-line merge vs diff3, and of the text report
#     (`vindle --cli a b`) on two 200 MB files with two changes vs `diff -u`.
# The regular-expression row is in regex.sh. A run uses a private settings folder.
# Usage: bench/peers/throughput.sh [RUNS]   (default 5; never run by CI)
#
# Last measured on the team machine (3 paired runs each, load average 25 to 36 from other
# builds; median ratio vindle / peer), before and after the sides were read, broken and
# hashed and a merge's couples compared on the comparison threads, line keys computed
# eight characters at a time and identical lines matched by their bytes:
#   1,000,000 lines 1 %, -u vs diff -u                 3.05 -> 1.64 .. 1.88
#   same, vs git diff --no-index                       1.72 -> 0.88 .. 1.23
#   100,000 lines 1 %, -u vs diff -u                   3.38 -> 3.27 .. 3.56 (start-up bound)
#   1,000,000-line clean merge vs diff3 -m -E          2.97 -> 1.22 .. 1.62
#   same, vs git merge-file -p                         2.62 -> 1.12 .. 1.36
#   100,000-line merge, conflicts everywhere, vs diff3  about 4 -> 2.58 (2.1 s -> 1.0 s alone)
#   peak memory of the 1,000,000-line merge vs diff3   1.94 -> 2.04 (360 -> 379 MiB: the two
#                                                      couples are compared at once)
#   peak memory of the 200 MB report vs diff -u        4.26 (1.99 GB before and after,
#                                                      against 468 MB)
#   regex.sh: lines of 100 MB matching "(ERROR|FATAL) [a-z]+ timeout after [0-9]+ ms" vs
#   grep -E -c                                         5.8 -> 1.03 (load average 54)
# Inline refinement of patches and clean merges (computed today, never shown) is most of
# what is left on the 1 % rows.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
VINDLE=${VINDLE:-$PEERS_BIN/vindle}
[[ -x $VINDLE ]] || { echo "build vindle first (cmake --build build)" >&2; exit 1; }
D=$PEERS_DATA/throughput
mkdir -p "$D/config"
export XDG_CONFIG_HOME=$D/config

# generate KIND LINES SEED PREFIX: "pair" (PREFIX.a, .b: 1 % of the lines replaced),
# "merge" (PREFIX.base, .l, .r: each side replaces 1 % of the lines, ten lines apart),
# "conflict" (both sides replace every tenth line differently), "report" (two changes).
generate() {
  [[ -s $4.a || -s $4.base ]] && return
  python3 - "$@" <<'PY'
import random, sys
kind, n, seed, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rng = random.Random(seed)
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
         for _ in range(5000)]
def line():
    return " ".join(rng.choice(words) for _ in range(rng.randint(4, 12))) + "\n"
base = [line() for _ in range(n)]
def write(name, lines):
    with open(out + name, "w") as f:
        f.write("".join(lines))
if kind == "pair" or kind == "report":
    b = list(base)
    for i in rng.sample(range(n), n // 100 if kind == "pair" else 2):
        b[i] = line()
    write(".a", base); write(".b", b)
elif kind == "merge":
    l, r = list(base), list(base)
    for k, s in enumerate(rng.sample(range(n // 10), n // 50)):
        (l if k % 2 else r)[s * 10 + 5] = line()
    write(".base", base); write(".l", l); write(".r", r)
else:
    l, r = list(base), list(base)
    for i in range(5, n, 10):
        l[i] = line(); r[i] = line()
    write(".base", base); write(".l", l); write(".r", r)
PY
}

# GNU diff and vindle end with 1 when the files differ (or a merge conflicts): no failure.
ok() { echo "$1; [ \$? -le 1 ]"; }
# Peak resident memory of one run in KiB.
peak() { /usr/bin/time -f %M bash -c "$(ok "$1")" 2>&1 >/dev/null | tail -1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

for size in 1000000 100000; do
  P=$D/pair-$size
  generate pair $size $((size / 1000)) "$P"
  bash -c "$(ok "'$VINDLE' --cli -u '$P.a' '$P.b' >'$P.patch'")"
  patch -s -o "$P.patched" "$P.a" <"$P.patch" && cmp -s "$P.patched" "$P.b" ||
    { echo "$size lines: the patch does not give the second file" >&2; exit 1; }
  peer_compare "$size lines, 1 % changed, -u vs diff -u" "$RUNS" \
    "$(ok "'$VINDLE' --cli -u '$P.a' '$P.b' >'$P.out'")" "$(ok "diff -u '$P.a' '$P.b' >'$P.out'")"
  [[ $size == 1000000 ]] && peer_compare "$size lines, 1 % changed, -u vs git diff --no-index" "$RUNS" \
    "$(ok "'$VINDLE' --cli -u '$P.a' '$P.b' >'$P.out'")" \
    "$(ok "git diff --no-index '$P.a' '$P.b' >'$P.out'")"
done

M=$D/merge-1000000
generate merge 1000000 3 "$M"
"$VINDLE" -q --mode merge3 "$M.base" "$M.l" "$M.r" -o "$M.out" && diff3 -m -E "$M.l" "$M.base" "$M.r" >"$M.diff3" &&
  cmp -s "$M.out" "$M.diff3" || { echo "clean merge: result differs from diff3" >&2; exit 1; }
peer_compare "1,000,000-line clean merge vs diff3 -m -E" "$RUNS" \
  "'$VINDLE' -q --mode merge3 '$M.base' '$M.l' '$M.r' -o '$M.out'" "diff3 -m -E '$M.l' '$M.base' '$M.r' >'$M.diff3'"
peer_compare "1,000,000-line clean merge vs git merge-file -p" "$RUNS" \
  "'$VINDLE' -q --mode merge3 '$M.base' '$M.l' '$M.r' -o '$M.out'" "git merge-file -p '$M.l' '$M.base' '$M.r' >'$M.git'"
mine=$(peak "'$VINDLE' -q --mode merge3 '$M.base' '$M.l' '$M.r' -o '$M.out'")
theirs=$(peak "diff3 -m -E '$M.l' '$M.base' '$M.r' >'$M.diff3'")
printf '%-58s ratio %6.2f   library %8d KiB peer %8d KiB\n' "peak memory of the 1,000,000-line merge vs diff3" \
  "$(awk -v a="$mine" -v b="$theirs" 'BEGIN { print a / b }')" "$mine" "$theirs"

C=$D/conflict-100000
generate conflict 100000 4 "$C"
# A quiet merge that meets a conflict writes nothing and ends with 1, as diff3 ends.
code=0; "$VINDLE" -q --mode merge3 "$C.base" "$C.l" "$C.r" -o "$C.out" 2>/dev/null || code=$?
peer=0; diff3 -m -E "$C.l" "$C.base" "$C.r" >"$C.diff3" || peer=$?
[[ $code == 1 && $peer == 1 ]] || { echo "conflicting merge: exit codes $code and $peer" >&2; exit 1; }
peer_compare "100,000-line merge, conflicts everywhere, vs diff3 -m -E" "$RUNS" \
  "$(ok "'$VINDLE' -q --mode merge3 '$C.base' '$C.l' '$C.r' -o '$C.out'")" \
  "$(ok "diff3 -m -E '$C.l' '$C.base' '$C.r' >'$C.diff3'")"

R=$D/report-4000000
generate report 4000000 5 "$R"
mine=$(peak "'$VINDLE' --cli '$R.a' '$R.b' >'$R.out'")
theirs=$(peak "diff -u '$R.a' '$R.b' >'$R.out'")
printf '%-58s ratio %6.2f   library %8d KiB peer %8d KiB\n' "peak memory of the report on two 200 MB files vs diff -u" \
  "$(awk -v a="$mine" -v b="$theirs" 'BEGIN { print a / b }')" "$mine" "$theirs"
rm -f "$D"/*.out "$D"/*.patched
