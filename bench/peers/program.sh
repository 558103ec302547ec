#!/usr/bin/env bash
# The built program as a whole process against GNU diff, diff3 and git: patches, merges,
# the text report and many small real pairs. Never run by CI.
# Usage: bench/peers/program.sh [RUNS [ROW...]]   (build `vindle` first; the inputs are made
# once under $PEERS_DATA/program by program_inputs.py, seeded; the real pairs come from the
# git history of the repository this script lies in). ROW picks rows by name: edited-1m,
# edited-100k, disjoint-100k, repeated-100k, longline, disjoint-1m, merge-1m,
# conflicts-100k, report-4m, real.
#
# Each row first checks the outputs: a patch must turn the first file into the second with
# GNU patch, byte for byte; a clean merge must equal `diff3 -m -E`'s result byte for byte;
# a merge with conflicts must end with 1 and show as many conflicts as diff3. A row (or a
# real pair) whose check fails is skipped and counted. Then both programs run alternately,
# RUNS times (peer_compare), and a row prints the median ratio, both medians, both peak
# memories (/usr/bin/time -v, one more run of each) and the load average before and after.
#
# First measured on the team machine, busy (5 paired runs, load average 16-43 on 16 cores;
# peer times are inflated too); ratio, then peak memory library/peer:
#   1,000,000 lines, 1 % changed, -u vs diff -u             2.94   178/174 MiB
#   same, vs git diff --no-index                            1.84   178/300 MiB
#   100,000 lines, 1 % changed, -u vs diff -u               5.16    45/19 MiB  (-c 4.12, --normal 4.30)
#   100,000 lines, no line in common, -u vs diff -u         3.91    67/21 MiB  (was 166: refined)
#   same, text report with inline changes                   4.30    77/21 MiB  (0.68 s)
#   100,000 lines, one line repeated, -u vs diff -u         4.56    39/14 MiB  (was 7.6)
#   one 1.6 MB line, 5 characters changed, -u vs diff -u    6.40    36/5 MiB   (was 250: refined)
#   same, text report with inline changes                   165    342/5 MiB   (the report's writing)
#   1,000,000 lines, no line in common, -u / report / merge 6.3 s / 4.7 s / 8.3 s (3 runs)
#   1,000,000-line clean merge vs diff3 -m -E               3.06   319/174 MiB
#   same, vs git merge-file -p                              2.67   320/514 MiB
#   100,000-line merge, conflicts everywhere, vs diff3      2.21    65/19 MiB
#   text report, 4,000,000 lines, 2 changes, vs diff -u     4.01  1829/688 MiB
#   500 real pairs from this history, -u, total vs diff -u  46.9    32/3 MiB   (0 skipped)
#   later, 1000 real pairs (3 runs, load average 24-30)      4.25    11/3 MiB   (was 10.8;
#     19.2 ms a pair against 4.5 ms; the same pairs with the build before: 36.7 s -> 21.2 s)
#   then, no script environment unless a script asks, one command-line parse and one
#     serialisation of the configuration (3 runs, load average 20-23)   4.16   11/3 MiB
#     (18.5 ms a pair against 4.5 ms)
# What remains is start-up (about 0.1-0.25 s a run here) and line throughput.
#
# After a patch export stopped comparing its document as well, byte-exact patch lines were
# hashed straight from the bytes on two threads, signature-free reads and ASCII texts kept
# one block, merge line keys took the ASCII fast path, merged lines were written without a
# join and report styles were kept by pages (5 paired runs, 3 for the report; load average
# 21-27 on 16 cores):
#   1,000,000 lines, 1 % changed, -u vs diff -u             1.14   197/173 MiB
#   same, vs git diff --no-index                            0.64   197/299 MiB
#   100,000 lines, 1 % changed, -u vs diff -u               1.43    31/19 MiB  (-c 1.68, --normal 1.20)
#   100,000 lines, one line repeated, -u vs diff -u         2.05    27/14 MiB
#   1,000,000-line clean merge vs diff3 -m -E               0.87   265/173 MiB (1.53)
#   same, vs git merge-file -p                              0.80   266/514 MiB
#   100,000-line merge, conflicts everywhere, vs diff3      1.11    45/19 MiB
#   text report, 4,000,000 lines, 2 changes, vs diff -u     1.60   853/688 MiB (1.24)
# Then each large side of a patch was broken, read and hashed on a thread of its own, and
# lines were sorted into classes on up to four threads by shards of the hash buckets (5
# paired runs, load average 15-20 on 16 cores, so threads often waited for a processor):
#   1,000,000 lines, 1 % changed, -u vs diff -u             0.94   200/173 MiB
#   same, vs git diff --no-index                            0.47   200/299 MiB
#   100,000 lines, 1 % changed, -u vs diff -u               1.23    30/19 MiB  (-c 1.41, --normal 1.12)
#   100,000 lines, one line repeated, -u vs diff -u         2.48    25/14 MiB  (1.02-1.03 of --threads 1 or 2)
#   1,000,000-line clean merge vs diff3 -m -E               0.80   263/173 MiB (1.52)
#   same, vs git merge-file -p                              0.76   263/514 MiB
#   100,000-line merge, conflicts everywhere, vs diff3      1.17    42/19 MiB
#   300 real pairs from this history, -u (3 runs, load 11-13) 5.08    11/3 MiB
#     (16.9 ms a pair against 3.3 ms: start-up, which these changes leave as it was)
# Then start-up lost 1.8 M of its 13.5 M instructions and about 130 of its 630 page faults
# (each fault costs about 3.6 us of system time on this machine): the option table widened
# without the locale's converter, ASCII script names found in the per-thread cache, the
# name cache and the intern table made small and grown on demand, the line-class table's
# blocks fitted to short inputs, and console runs ended with _Exit once cleaned up; the
# UTF-8 conformance check skips ASCII by words; the search's kept-line arrays are 32-bit.
# The build before and this one, alternately (5 paired runs, 3 for the 1,000,000-line
# texts, load average 13-18 on 16 cores); before -> after:
#   1,000,000 lines, 1 % changed, -u vs diff -u             0.66 -> 0.63   202 -> 188 MiB
#   same, vs git diff --no-index                            0.46 -> 0.38
#   100,000 lines, 1 % changed, -u vs diff -u               1.02 -> 0.95   (-c 1.31 -> 0.95,
#                                                             --normal 1.06 -> 0.85)
#   100,000 lines, one line repeated, -u vs diff -u         1.87 -> 1.92
#   1,000,000-line clean merge vs diff3 -m -E               0.67 -> 0.60   256 -> 240 MiB
#                                                             (peak ratio 1.48 -> 1.38)
#   same, vs git merge-file -p                              0.47 -> 0.49
#   100,000-line merge, conflicts everywhere, vs diff3      0.90 -> 0.88
#   300 real pairs from this history, -u, total vs diff -u  6.01 -> 5.66   (12.9 -> 12.2 ms a
#                                                             pair against 2.2 ms)
# What remains of a small pair is mostly fixed: the dynamic loader (4.9 M instructions,
# wxWidgets base and libstdc++ binding their own symbols), the page faults of loading and
# of a first heap, the script environment and the macros every start loads, and the
# configuration read and compared with what a save would write.
# Then libcurl left the executable for the remote module (it brought about thirty libraries
# and a set-up of OpenSSL and the other TLS libraries at every start: 32.8 M instructions
# and 994 page faults a small run, now 12.0 M and 501), and libuuid and LibTomCrypt came
# from their archives. The build before and this one, each against the peer (5 paired runs,
# 300 pairs of this history, two rounds in either order, load average 6-15 on 16 cores);
# before -> after:
#   300 real pairs from this history, -u, total vs diff -u  16.2 / 16.0 -> 8.4 / 8.7  (26 ->
#                                                             11-12 ms a pair; 20.7 -> 12.7 MiB)
# and the two builds alternating with the peer (21 runs of each, 11 for 1,000,000 lines,
# load average 19; medians):
#   100,000 lines, 1 % changed, -u vs diff -u               1.28 -> 1.16   (107.6 -> 97.3 ms;
#                                                             -c 1.48 -> 1.36, --normal 1.25 -> 1.14)
#   100,000-line merge, conflicts everywhere, vs diff3      1.37 -> 1.22   (300 -> 267 ms)
#   1,000,000 lines, 1 % changed, -u vs diff -u             0.73 -> 0.68   (727 -> 679 ms)
# At this load the peers are slow too (diff -u takes 84 ms on 100,000 lines), so the ratios
# are higher than on a quieter machine; a small run still pays the loader's binding of
# wxWidgets base and libstdc++ (4.7 M instructions), the script environment and macros
# (2 M) and the configuration's load and change-detecting save (1.5 M).
# Then a start-up applied the loaded source-control options without starting the plug-in's
# working thread (it slept in 1 ms polls and was joined at exit), single-byte texts (a
# patch's raw bytes) were cut into lines by the unit scan, byte-exact patch lines were keyed
# by zub_hash_bytes, a text block and its bytes became one allocation, and text array inputs
# hash ASCII lines and compare identical ones in place. Instructions (callgrind), before ->
# after: two 2-line files 21.6 -> 19.7 M; 100,000 lines 1 % -u 281 -> 235 M; the merge with
# conflicts 933 -> 846 M. The two builds, each against the peer (7 paired runs, 5 for
# 1,000,000 lines, two rounds in either order, load average 21-27 on 16 cores, where the
# peers' own times vary by half):
#   100,000 lines, 1 % changed, -u vs diff -u               1.34 / 1.24 -> 1.10 / 1.18
#                                                             (-c 1.59 / 1.24 -> 1.30 / 1.10)
#   100,000-line merge, conflicts everywhere, vs diff3      1.05 / 1.09 -> 1.11 / 1.21
#   1,000,000 lines, 1 % changed, -u vs diff -u             0.77 -> 0.66 (one round)
#   300 real pairs from this history, -u, total vs diff -u  5.80 / 7.10 -> 4.63 / 4.56
# A small run still pays the loader (4.7 M instructions), the source-control descriptions
# parsed and their detection scripts run at every start (about 8.7 M), the script
# environment and macros (2 M) and the configuration's load and change-detecting save.
# Then merge results and patches reached their file in runs of up to 64 KiB (a 4.8 MB result:
# 97 write calls instead of 3,104), the backup a safe replacement takes of an existing output
# went through a 1 MiB buffer instead of one the size of the file (about 1,300 page faults
# fewer for 6.3 MB), text writers put ASCII pieces out between ASCII-alike encodings without
# a conversion context each, and byte-exact patch lines kept 32-bit positions. Callgrind and
# perf stat: the merge with conflicts 885 M -> 815 M instructions, 13,084 -> 11,440 faults;
# 100,000 lines 1 % -u 6,051 -> 5,675 faults. Whole runs of this script, the build before
# and this one (5 paired runs; load average 4-10 before, 4-11 after); before -> after:
#   1,000,000 lines, 1 % changed, -u vs diff -u             0.56 -> 0.56   190 -> 175 MiB
#   same, vs git diff --no-index                            0.36 -> 0.33
#   1,000,000-line clean merge vs diff3 -m -E               0.54 -> 0.35   (1.08 -> 0.75 s)
#   same, vs git merge-file -p                              0.39 -> 0.32
#   100,000-line merge, conflicts everywhere, vs diff3      1.02 -> 0.69   (0.181 -> 0.163 s)
#   100,000 lines, 1 % changed, -u vs diff -u               0.86 -> 1.15   (noise: four
#     alternating rounds of 15 runs, load 9-24, gave 1.14 / 0.85 before, 0.96 / 1.00 after)
#   300 real pairs from this history, -u, total vs diff -u  unchanged, start-up-bound (four
#     rounds: 5.76 / 4.56 before, 5.01 / 4.02 after; 17-18 ms a pair either way)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-5}
shift || true
ROWS=" ${*:-all} "
VINDLE=$PEERS_BIN/vindle
[[ -x $VINDLE ]] || { echo "build vindle first" >&2; exit 1; }
GENERATE=$PEERS_DIR/program_inputs.py
D=$PEERS_DATA/program
W=$D/work
mkdir -p "$D" "$W"

# The program runs with settings of its own, without a display.
export HOME=$D/home XDG_CONFIG_HOME=$D/home/config XDG_DATA_HOME=$D/home/data
export XDG_CACHE_HOME=$D/home/cache LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

skipped=0
wanted() { [[ $ROWS == *" all "* || $ROWS == *" $1 "* ]]; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# The inputs of one row, made once: NAME KIND ARGS...
inputs() {
  local name=$1
  shift
  [[ -e $D/$name/.made ]] && return 0
  rm -rf "${D:?}/$name"
  python3 "$GENERATE" "$1" "$D/$name" "${@:2}"
  touch "$D/$name/.made"
}
# A command whose status 1 ("files differ", "conflicts") is no failure.
tolerant() { printf '%s; [ $? -le 1 ]' "$1"; }
# Peak resident memory of one run, in MiB.
peak() {
  /usr/bin/time -f %M bash -c "$(tolerant "$1") >/dev/null 2>&1" 2>&1 >/dev/null | tail -1 |
    awk '{ printf "%.1f", $1 / 1024 }'
}
# NAME LIBRARY PEER: the timed row, then both peaks and the load averages.
row() {
  local before after lib_peak peer_peak
  before=$(load)
  peer_compare "$1" "$RUNS" "$(tolerant "$2")" "$(tolerant "$3")"
  lib_peak=$(peak "$2")
  peer_peak=$(peak "$3")
  after=$(load)
  printf '    peak library %s MiB, peer %s MiB (ratio %s); load %s -> %s\n' "$lib_peak" \
    "$peer_peak" "$(awk -v a="$lib_peak" -v b="$peer_peak" 'BEGIN { printf "%.2f", a / b }')" \
    "$before" "$after"
}
# The patch of `vindle OPTIONS A B` turns A into B with GNU patch: DIR OPTIONS.
patch_applies() {
  local dir=$1 options=$2
  "$VINDLE" --cli $options "$dir/a.txt" "$dir/b.txt" >"$W/p.patch" 2>"$W/err.txt" || return 1
  rm -f "$W/patched.txt"
  patch -s -f -o "$W/patched.txt" "$dir/a.txt" <"$W/p.patch" >/dev/null 2>&1 || return 1
  cmp -s "$W/patched.txt" "$dir/b.txt"
}
# NAME DIR OPTIONS PEER_OPTIONS: a patch row against diff.
patch_row() {
  local name=$1 dir=$2 options=$3 peer=${4:-$3}
  if ! patch_applies "$dir" "$options"; then
    echo "$name: skipped, the patch does not give the second file"
    skipped=$((skipped + 1))
    return 0
  fi
  row "$name" "$VINDLE --cli $options $dir/a.txt $dir/b.txt > $W/lib.out" \
    "diff $peer $dir/a.txt $dir/b.txt > $W/peer.out"
}
# NAME DIR: the text report (`--cli a b`, inline changes shown) against diff -u.
report_row() {
  row "$1" "$VINDLE --cli $2/a.txt $2/b.txt > $W/lib.out" "diff -u $2/a.txt $2/b.txt > $W/peer.out"
}
# NAME DIR: a clean merge against diff3 -m -E, then git merge-file -p.
merge_row() {
  local name=$1 dir=$2
  local ours="$VINDLE -q --mode merge3 $dir/base.txt $dir/left.txt $dir/right.txt -o $W/lib.out"
  rm -f "$W/lib.out"
  diff3 -m -E "$dir/left.txt" "$dir/base.txt" "$dir/right.txt" >"$W/diff3.txt" || true
  if ! bash -c "$ours" 2>"$W/err.txt" || ! cmp -s "$W/lib.out" "$W/diff3.txt"; then
    echo "$name: skipped, the merge differs from diff3 -m -E"
    skipped=$((skipped + 1))
    return 0
  fi
  row "$name, vs diff3 -m -E" "$ours" \
    "diff3 -m -E $dir/left.txt $dir/base.txt $dir/right.txt > $W/peer.out"
  row "$name, vs git merge-file -p" "$ours" \
    "git merge-file -p $dir/left.txt $dir/base.txt $dir/right.txt > $W/peer.out"
}

if wanted edited-1m; then
  inputs edited-1m edited 1000000 1 11
  patch_row "1,000,000 lines, 1 % changed, -u vs diff -u" "$D/edited-1m" -u
  if patch_applies "$D/edited-1m" -u; then
    row "same, vs git diff --no-index" \
      "$VINDLE --cli -u $D/edited-1m/a.txt $D/edited-1m/b.txt > $W/lib.out" \
      "git diff --no-index --no-color $D/edited-1m/a.txt $D/edited-1m/b.txt > $W/peer.out"
  fi
fi
if wanted edited-100k; then
  inputs edited-100k edited 100000 1 12
  patch_row "100,000 lines, 1 % changed, -u vs diff -u" "$D/edited-100k" -u
  patch_row "same, -c vs diff -c" "$D/edited-100k" -c
  patch_row "same, --normal vs diff" "$D/edited-100k" --normal ""
fi
if wanted disjoint-100k; then
  inputs disjoint-100k disjoint 100000 13
  patch_row "100,000 lines, no line in common, -u vs diff -u" "$D/disjoint-100k" -u
  report_row "same, the text report (inline changes) vs diff -u" "$D/disjoint-100k"
fi
if wanted repeated-100k; then
  inputs repeated-100k repeated 100000 14
  patch_row "100,000 lines, one line repeated, sparse edits, -u vs diff -u" "$D/repeated-100k" -u
fi
if wanted longline; then
  inputs longline longline 1600000 5 15
  patch_row "one 1.6 MB line against it with 5 characters changed, -u vs diff -u" \
    "$D/longline" -u
  report_row "same, the text report (inline changes) vs diff -u" "$D/longline"
fi
if wanted disjoint-1m; then
  inputs disjoint-1m disjoint 1000000 16
  patch_row "1,000,000 lines, no line in common, -u vs diff -u" "$D/disjoint-1m" -u
  report_row "same, the text report (inline changes) vs diff -u" "$D/disjoint-1m"
  # The left side replaces every line: a clean merge giving it.
  mkdir -p "$D/disjoint-1m-merge"
  ln -sf "$D/disjoint-1m/a.txt" "$D/disjoint-1m-merge/base.txt"
  ln -sf "$D/disjoint-1m/b.txt" "$D/disjoint-1m-merge/left.txt"
  ln -sf "$D/disjoint-1m/a.txt" "$D/disjoint-1m-merge/right.txt"
  merge_row "same as a clean merge (the left side replaces every line)" "$D/disjoint-1m-merge"
fi
if wanted merge-1m; then
  inputs merge-1m merge 1000000 1 17
  merge_row "1,000,000-line clean three-way merge, -q --mode merge3 -o" "$D/merge-1m"
fi
if wanted conflicts-100k; then
  inputs conflicts-100k conflicts 100000 18
  dir=$D/conflicts-100k
  ours="$VINDLE -q -Y inclusive-merge --mode merge3 $dir/base.txt $dir/left.txt $dir/right.txt -o $W/lib.out"
  rm -f "$W/lib.out"
  status=0
  bash -c "$ours" 2>"$W/err.txt" || status=$?
  diff3 -m -E "$dir/left.txt" "$dir/base.txt" "$dir/right.txt" >"$W/diff3.txt" || true
  if [[ $status != 1 ]] ||
    [[ $(grep -c '^<<<<<<<' "$W/lib.out") != $(grep -c '^<<<<<<<' "$W/diff3.txt") ]]; then
    echo "100,000-line merge with conflicts: skipped, not the conflicts of diff3"
    skipped=$((skipped + 1))
  else
    row "100,000-line merge, conflicts everywhere, vs diff3 -m -E" "$ours" \
      "diff3 -m -E $dir/left.txt $dir/base.txt $dir/right.txt > $W/peer.out"
  fi
fi
if wanted report-4m; then
  inputs report-4m edited 4000000 0 19
  dir=$D/report-4m
  if [[ ! -e $dir/.edited ]]; then
    # Two changes: one line replaced near the start, one near the end.
    python3 - "$dir/b.txt" <<'EOF'
import sys
lines = open(sys.argv[1], encoding="utf-8").readlines()
lines[1000] = "the first changed line\n"
lines[-1000] = "the second changed line\n"
open(sys.argv[1], "w", encoding="utf-8").writelines(lines)
EOF
    touch "$dir/.edited"
  fi
  if ! "$VINDLE" --cli "$dir/a.txt" "$dir/b.txt" 2>"$W/err.txt" | grep -q "the second changed line"; then
    echo "text report of two 200 MB files: skipped, the report misses a change"
    skipped=$((skipped + 1))
  else
    row "text report (--cli a b), 4,000,000 lines, 2 changes, vs diff -u" \
      "$VINDLE --cli $dir/a.txt $dir/b.txt > $W/lib.out" \
      "diff -u $dir/a.txt $dir/b.txt > $W/peer.out"
  fi
fi
if wanted real; then
  # Consecutive versions of the files of this repository's history that commits modified.
  PAIRS=${PAIRS:-1000}
  R=$D/real
  rm -rf "$R"
  mkdir -p "$R"
  n=0
  while read -r commit && ((n < PAIRS)); do
    while IFS=$'\t' read -r added deleted path && ((n < PAIRS)); do
      [[ $added == - || -z $path ]] && continue
      mkdir -p "$R/$n"
      git -C "$PEERS_ROOT" show "$commit^:$path" >"$R/$n/a.txt" 2>/dev/null &&
        git -C "$PEERS_ROOT" show "$commit:$path" >"$R/$n/b.txt" 2>/dev/null || {
        rm -rf "${R:?}/$n"
        continue
      }
      n=$((n + 1))
    done < <(git -C "$PEERS_ROOT" diff-tree -r --no-commit-id --numstat --diff-filter=M \
      "$commit^" "$commit" 2>/dev/null)
  done < <(git -C "$PEERS_ROOT" log --no-merges --format=%H)
  failed=0
  : >"$W/ours.sh"
  : >"$W/peers.sh"
  for ((i = 0; i < n; i++)); do
    if patch_applies "$R/$i" -u; then
      echo "$VINDLE --cli -u $R/$i/a.txt $R/$i/b.txt > /dev/null" >>"$W/ours.sh"
      echo "diff -u $R/$i/a.txt $R/$i/b.txt > /dev/null" >>"$W/peers.sh"
    else
      failed=$((failed + 1))
    fi
  done
  echo "exit 0" | tee -a "$W/ours.sh" >>"$W/peers.sh"
  echo "real pairs: $n from the history, $failed skipped (the patch does not give the second file)"
  skipped=$((skipped + failed))
  row "$((n - failed)) real pairs of file versions, -u, total vs diff -u" \
    "bash $W/ours.sh" "bash $W/peers.sh"
fi
echo "skipped: $skipped"
