#!/usr/bin/env bash
# The script interpreter against Debian's duktape (`duk`, a plain bytecode interpreter), as
# whole processes running the same script (script/*.js; each prints its answer with `out`,
# which the scripts map to duk's `print`):
#   - 2,000,000 iterations of integer arithmetic in a for loop;
#   - recursive calls, fib(24);
#   - 200,000 string concatenations into an array, join, split;
#   - 200,000 writes to 5,000 named properties of one object;
#   - a global regular expression with exec over a 1.2 MB text.
# Usage: bench/peers/script.sh [RUNS]   (default 7; never run by CI)
#
# Last measured on the team machine (5 paired runs, load average 31-33 from other builds):
#   arithmetic   1.44   (target 1.5; was 5.4)
#   fib          4.15   (target 1.5; was 14.9)
#   strings      1.89   (target 1.5; was 3.2)
#   properties   1.97   (target 1.5; was 7.3)
#   regexp       0.85   (target 1.5; was 1.4)
# What remains is structural: every call makes an activation object (a member tree) and
# copies its scope chain, variables are found by name in member trees (no slots), and array
# elements are tree members, which the collection every 100,000 instructions walks.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-7}
RUNNER=$PEERS_BIN/zub_script_runner
SCRIPTS=$PEERS_DIR/script
[[ -x $RUNNER ]] || { echo "build zub_script_runner first (cmake --build build)" >&2; exit 1; }
command -v duk >/dev/null || { echo "install duktape first (scripts/install-deps.sh)" >&2; exit 1; }

for name in arithmetic fib strings properties regexp; do
  script=$SCRIPTS/$name.js
  peer_same_output "'$RUNNER' '$script'" "duk '$script'"
  peer_compare "script $name.js vs duk" "$RUNS" "'$RUNNER' '$script'" "duk '$script'"
done
