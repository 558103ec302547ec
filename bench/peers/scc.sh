#!/usr/bin/env bash
# The built program as a whole process against git itself: one comparison of two revisions
# of a 100,000-line file of a git repository, `vindle --cli -u` through the shipped git
# description against `git diff <first> <second> -- f.txt`. Never run by CI.
# Usage: bench/peers/scc.sh [RUNS]   (build `vindle` first; the repository is made once
# under $PEERS_DATA/scc, seeded, 1 % of the lines changed in the second commit).
#
# The run first checks that both print the same hunks.
#
# First measured on the team machine, busy (3 paired runs, load average 32 on 16 cores):
#   two revisions of 100,000 lines, -u vs git diff            2.00   0.188 s / 0.094 s
# (the program runs git twice, cat-file blob for each side, then compares).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
REPO=$PEERS_DATA/scc/repo
HOME_DIR=$PEERS_DATA/scc/home
if [[ ! -d $REPO/.git ]]; then
  rm -rf "$PEERS_DATA/scc"
  mkdir -p "$REPO" "$HOME_DIR"
  git init -q "$REPO"
  awk 'BEGIN { srand(207); for (i = 0; i < 100000; i++) printf "line %d %d\n", i, int(rand() * 1e9) }' >"$REPO/f.txt"
  git -C "$REPO" add f.txt
  git -C "$REPO" -c user.name=b -c user.email=b@b commit -q -m first
  awk 'BEGIN { srand(7) } { if (rand() < 0.01) print "changed " $0; else print }' "$REPO/f.txt" >"$REPO/f.new"
  mv "$REPO/f.new" "$REPO/f.txt"
  git -C "$REPO" -c user.name=b -c user.email=b@b commit -q -a -m second
fi
FIRST=$(git -C "$REPO" rev-parse HEAD~1)
SECOND=$(git -C "$REPO" rev-parse HEAD)
URL="git+file://$REPO;type=db/f.txt"
LIB="HOME=$HOME_DIR $PEERS_BIN/vindle --cli -u '$URL;revision=$FIRST' '$URL;revision=$SECOND'"
PEER="git -C '$REPO' diff $FIRST $SECOND -- f.txt"

# The hunks without git's function context after the second "@@", as digests.
HUNKS="sed -n '/^@@/,\$p' | sed 's/^\(@@ [^@]* @@\).*/\1/' | md5sum"
peer_same_output "$LIB | $HUNKS" "$PEER | $HUNKS"
peer_compare "two revisions of 100,000 lines, -u vs git diff" "$RUNS" "$LIB" "$PEER"
