#!/usr/bin/env bash
# Line comparison moved into a change list and mapped through its association list, against
# GNU diff (`diff -d`, minimal, and plain `diff`), on the pairs SequenceDriver writes.
# Then the positional matcher (SequenceDriver positional) against diff -d, diff and cmp
# (which stops at the first difference). Last measured, busy machine (3 paired runs):
#   same-length vs diff      0.10   (library 0.09 s; target 0.5 met)
#   disjoint                        library 0.50 s (target 2 s met; vs diff 4.14)
#   eight                           library 0.55 s (target 2 s met; vs diff 1.59)
#   one-percent vs diff      5.45   (library 4.8 s, no target: 770,000 changes past the
#                                   first insertion, one run measurement per mismatch)
# Usage: bench/peers/sequence.sh [RUNS]   (build SequenceDriver first; the pairs are written
# once under $PEERS_DATA)
#
# Targets: the 1 % pair at most 0.5 x diff's time; each adversarial pair (no line in common;
# lines drawn from 8 distinct texts) at most 2 s, whatever `diff -d` takes (on the pair with
# no line in common `diff -d` runs for over a minute).
#
# Last measured on the team machine, busy (3 paired runs, load average 11-15):
#   one-percent vs diff -d   1.43   (library 5.21 s)
#   one-percent vs diff      3.89   (target 0.5; diff 1.40 s)
#   disjoint    vs diff -d   0.01   (library 0.34 s, diff -d 65 s; target 2 s met)
#   disjoint    vs diff      1.56
#   eight       vs diff -d   0.73   (library 0.66 s; target 2 s met)
#   eight       vs diff      1.00
# The mappings now walk the lines through one mapping context (a few point reads per line
# instead of a search): one-percent, 3 paired runs, load average 11-15, before 2.29-2.41 s,
# after 1.03-1.31 s, diff 1.02-1.08 s: about 1.2 x diff (was about 2.2 x in the same runs;
# target 0.5 not met). What is left is mostly the line engine reading and hashing the
# 1,000,000 lines through ZubLCSTextInput's line cursor (about half the time in perf); the
# mappings are about a tenth.
# The line input now keys ASCII lines without the cursor (eight characters a step, the
# partial last word at once), compares byte-identical lines in place, the UTF-8 check skips
# plain ASCII blocks, and a mapping lookup reads each association once. One-percent, paired
# runs alternately against the previous build and diff, load average 13-16 on 16 cores:
#   one-percent vs diff      0.52-0.57 (1 thread; library 0.55 s, diff 0.91-1.16 s;
#                                       previous build 1.49-1.80 in the same runs)
#   one-percent vs diff      0.47-0.55 (2 threads: the two files hashed at once)
#   one-percent vs diff -d   0.26-0.31
#   disjoint    vs diff      0.56-0.62 (library 0.06 s), eight vs diff 0.23 (0.09 s)
# The target 0.5 is met with two threads in most runs and just missed with one. What is
# left: keys about a third, the mapping walk about a fifth (two change reads per line),
# the engine's classes and the reading of the files the rest.
# Re-measured on the same build at load average 15-50 on 16 cores (11 paired runs each):
#   one-percent vs diff      0.61-0.81 (1 thread; library 0.37-0.56 s), 0.57-0.68 (2 threads)
#   one-percent vs diff -d   0.33-0.39; disjoint vs diff 0.76-0.79, eight vs diff 0.24
# so the target 0.5 is not met at this load. Tried and dropped: huge-page advice for large
# blocks (about 12 % faster with free memory, slower once the page cache fills memory:
# first writes then compact memory) and the keys' words packed 16 bytes at a time by SSSE3
# multiplications (no faster: the per-line work around the words dominates).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-5}
DRIVER=$PEERS_BIN/SequenceDriver
[[ -x $DRIVER ]] || { echo "build SequenceDriver first" >&2; exit 1; }

D=$PEERS_DATA/sequence
mkdir -p "$D"
[[ -s $D/same-length.b ]] || "$DRIVER" write "$D"

# The counts before any timing: deleted and inserted lines as diff's "<" and ">" lines.
got=$("$DRIVER" lines "$D/one-percent.a" "$D/one-percent.b")
want=$({ diff "$D/one-percent.a" "$D/one-percent.b" || true; } |
  awk '/^</ { d++ } /^>/ { i++ } END { printf "deleted %d inserted %d\n", d, i }')
[[ $got == "$want" ]] || { echo "counts differ: library '$got', diff '$want'" >&2; exit 1; }
echo "1 % pair: $got (as diff)"

# One thread, then the two files' lines hashed at once (the driver's THREADS argument).
for pair in one-percent disjoint eight; do
  a=$D/$pair.a b=$D/$pair.b
  for threads in 1 2; do
    peer_compare "$pair: lines + change list + mapping ($threads) vs diff -d" "$RUNS" \
      "'$DRIVER' lines '$a' '$b' $threads" "diff -d '$a' '$b'; true"
    peer_compare "$pair: lines + change list + mapping ($threads) vs diff" "$RUNS" \
      "'$DRIVER' lines '$a' '$b' $threads" "diff '$a' '$b'; true"
  done
done

# The positional matcher. Before timing: every pair's second file rebuilt from the first
# file's unchanged stretches and the second file's changed ones is the second file, and on
# the same-length pair the changed bytes are the bytes cmp lists.
# Targets: same-length at most 0.5 x diff's time; disjoint and eight at most 2 s each; the
# 1 % pair (insertions and deletions: past the first one no line is aligned) has none.
for pair in same-length one-percent disjoint eight; do
  a=$D/$pair.a b=$D/$pair.b
  "$DRIVER" positional "$a" "$b" "$D/$pair.rebuilt" >/dev/null
  cmp "$D/$pair.rebuilt" "$b" || { echo "$pair: rebuilt file differs" >&2; exit 1; }
  rm -f "$D/$pair.rebuilt" "$D/$pair.rebuilt.changes"
done
got=$("$DRIVER" positional "$D/same-length.a" "$D/same-length.b")
bytes=$({ cmp -l "$D/same-length.a" "$D/same-length.b" || true; } | wc -l)
[[ $got == "changed $bytes $bytes" ]] || { echo "same-length: '$got', cmp lists $bytes bytes" >&2; exit 1; }
echo "same-length pair: $got (as cmp -l)"

for pair in same-length one-percent disjoint eight; do
  a=$D/$pair.a b=$D/$pair.b
  for peer in "diff -d" diff cmp; do
    peer_compare "$pair: positional vs $peer" "$RUNS" \
      "'$DRIVER' positional '$a' '$b'" "$peer '$a' '$b'; true"
  done
done

# The rolling-hash block matcher (SequenceDriver rolling-hash: minimal_match 16,
# max_resync_distance 1048576), checked as the positional matcher is before timing, then
# against diff -d and diff. Targets: disjoint and eight at most 2 s each; the 1 % pair has
# none (every window of both sides is recorded, about 112 million). Last measured, busy
# machine (3 paired runs, load average 9-11):
#   one-percent vs diff -d   4.99   (library 7.65 s, no target)
#   one-percent vs diff      8.66
#   disjoint    vs diff -d   0.06   (library 1.77 s; target 2 s met; diff -d 28.9 s)
#   disjoint    vs diff     17.03   (library 1.93 s)
#   eight       vs diff -d   0.92   (library 0.40 s; target 2 s met)
#   eight       vs diff      1.20
for pair in same-length one-percent disjoint eight; do
  a=$D/$pair.a b=$D/$pair.b
  "$DRIVER" rolling-hash "$a" "$b" "$D/$pair.rebuilt" >/dev/null
  cmp "$D/$pair.rebuilt" "$b" || { echo "$pair: rolling-hash rebuilt file differs" >&2; exit 1; }
  rm -f "$D/$pair.rebuilt" "$D/$pair.rebuilt.changes"
done
# Times the driver's MODE on a pair against diff -d and diff: against_diffs LABEL MODE PAIR.
against_diffs() {
  local a=$D/$3.a b=$D/$3.b peer
  for peer in "diff -d" diff; do
    peer_compare "$3: $1 vs $peer" "$RUNS" "'$DRIVER' $2 '$a' '$b'" "$peer '$a' '$b'; true"
  done
}
for pair in one-percent disjoint eight; do
  against_diffs rolling-hash rolling-hash "$pair"
done

# The same two matchers through the diff controller's pool (SequenceDriver pool: one
# comparison tasks provider over the whole range on a provider task over a pool of two
# workers, one running the provider task), checked as the direct modes are before timing
# (the rebuilt second file is the second file; the change list is the direct mode's), then
# against diff -d and diff. Targets as for the direct modes: same-length (positional) at most
# 0.5 x diff; disjoint and eight at most 2 s each; the 1 % pair (rolling hash) none. Last
# measured, busy machine (3 paired runs, load average 7-19):
#   same-length positional   vs diff  0.10   (library 0.12 s; target 0.5 met)
#   disjoint    positional            library 0.62 s; eight 0.39-0.59 s (target 2 s met)
#   one-percent rolling-hash vs diff 10.25   (library 13.6 s, no target)
#   disjoint    rolling-hash          library 2.5-2.6 s (target 2 s not met: the matcher alone
#                                     takes as long on this machine)
#   eight       rolling-hash          library 0.35-0.42 s (target 2 s met)
# The live mode (SequenceDriver live: the files set as the controller's texts, one demand
# over the first, the test pass until no demand is active) is checked and timed alike.
# Targets: the 1 % pair (rolling hash) and same-length (positional) at most 0.5 x diff,
# start-up and teardown included; disjoint and eight at most 2 s each. Last measured, busy
# machine (3 paired runs, the full test suite and builds running beside, load 25-30):
#   pool same-length positional   vs diff  0.17  (library 0.15 s; target 0.5 met)
#   pool disjoint/eight positional         library 0.47-0.62 / 0.48-0.59 s (2 s met)
#   pool one-percent rolling-hash vs diff  9.39  (library 7.5-8.0 s, no target)
#   pool disjoint rolling-hash             library 1.3-1.6 s; eight 0.29-0.36 s (2 s met)
#   live same-length positional   vs diff  0.13  (library 0.07-0.09 s; target 0.5 met)
#   live disjoint/eight positional         library 0.51-0.54 / 0.53-0.64 s (2 s met)
#   live one-percent rolling-hash vs diff 10.65  (library 7.9-9.1 s; target 0.5 not met:
#                                          the matcher alone takes as long, see above)
#   live disjoint rolling-hash             library 1.8-2.9 s (2 s not met under this load)
#   live eight rolling-hash                library 0.56-0.78 s (2 s met)
# The rolling-hash matcher now chains each window in its ring epoch's own bucket table and
# touches nothing when it drops one. Same checks, 3 paired runs per build, load 21-27:
#   one-percent direct / pool / live vs diff   9.26 / 9.80 / 10.92 before, 4.73 / 4.34 / 4.40
#                                              after (live library 8.4 s -> 3.8 s; target 0.5
#                                              not met: chaining every window of both sides
#                                              costs a scattered bucket write each)
#   disjoint direct / live                     1.9 / 2.0 s before, 2.8 / 2.5 s after (two
#                                              tables per look-up; 2 s not met)
#   eight direct / live                        0.34 / 0.39 s before, 0.77 / 0.77 s after (2 s met)
# A window is now chained by a backward link to its bucket's tail only, forward links made
# when a look-up first walks them (an epoch at once after a long walk back); windows of a
# slide wait unchained, up to 16, and are chained together. Same checks, 3 paired runs per
# build, previous build first, load 5-10 on 16 cores:
#   one-percent live vs diff                   3.32-3.42 before, 2.27-2.56 after (library
#                                              3.3 s -> 1.8-2.0 s; direct 3.25 -> 2.05 s;
#                                              target 0.5 not met: one scattered bucket write
#                                              for each of the 112 million windows is left)
#   disjoint live                              2.8-4.1 s before, 2.1-2.5 s after (2 s not met;
#                                              memory-bound: about ten scattered reads a slide)
#   eight live                                 0.76 s before, 0.65 s after (2 s met)
#   same-length live positional vs diff        0.21-0.22 (target 0.5 met)
# Chaining then asks for the buckets 128 windows ahead (was 32): one-percent live vs diff
# 2.65-2.97 before, 2.17-2.18 after (library 2.8-3.3 -> 2.56-2.58 s, load 24).
for mode in pool live; do
for matcher in positional rolling-hash; do
  for pair in same-length one-percent disjoint eight; do
    a=$D/$pair.a b=$D/$pair.b
    "$DRIVER" $mode $matcher "$a" "$b" "$D/$pair.rebuilt" >/dev/null
    cmp "$D/$pair.rebuilt" "$b" || { echo "$pair: $mode $matcher rebuilt file differs" >&2; exit 1; }
    "$DRIVER" $matcher "$a" "$b" "$D/$pair.direct" >/dev/null
    cmp "$D/$pair.rebuilt.changes" "$D/$pair.direct.changes" ||
      { echo "$pair: $mode $matcher change list differs from the direct mode's" >&2; exit 1; }
    rm -f "$D/$pair.rebuilt" "$D/$pair.direct" "$D/$pair.rebuilt.changes" "$D/$pair.direct.changes"
  done
done
done
for mode in pool live; do
for job in "positional same-length" "positional disjoint" "positional eight" \
  "rolling-hash one-percent" "rolling-hash disjoint" "rolling-hash eight"; do
  read -r matcher pair <<<"$job"
  against_diffs "$mode $matcher" "$mode $matcher" "$pair"
done
done
