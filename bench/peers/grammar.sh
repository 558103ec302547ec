#!/usr/bin/env bash
# LALR(1) parser tables of the C-like grammar (68 rules) and of five copies of it (341 rules)
# against bison with lr.type lalr writing its parser: the state counts are checked first
# (ours = bison's - 1: bison has an extra state after shifting its end token), then the
# median time ratio of whole-process runs is printed. Needs the build's GrammarDriver.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
driver=$PEERS_BIN/GrammarDriver
runs=${RUNS:-21}
for copies in 1 5; do
  grammar=$PEERS_DATA/grammar-$copies.y
  { echo '%define lr.type lalr'; "$driver" bison "$copies"; } > "$grammar"
  ours=$("$driver" tables "$copies" "$PEERS_DATA/grammar-$copies.tables")
  bison -Wnone --report=state -o "$PEERS_DATA/grammar-$copies.c" "$grammar"
  theirs=$(grep -c '^State [0-9]*$' "$PEERS_DATA/grammar-$copies.output")
  if (( ours != theirs - 1 )); then
    echo "state counts differ: ours $ours, bison $theirs" >&2
    exit 1
  fi
  peer_compare "LALR(1) tables, $copies cop$( ((copies > 1)) && echo ies || echo y), $ours states" "$runs" \
    "'$driver' tables $copies '$PEERS_DATA/grammar-$copies.tables'" \
    "bison -Wnone -o '$PEERS_DATA/grammar-$copies.c' '$grammar'"
done
