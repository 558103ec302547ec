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
# Last measured on the team machine (7 paired runs, load average 14 from other builds):
#   arithmetic   1.21   (target 1.5; was 5.4)
#   fib          2.81   (target 1.5; was 14.9; 2.72 in a second run at load average 10)
#   strings      1.18   (target 1.5; was 3.2)
#   properties   1.81   (target 1.5; was 7.3; 1.66 in a second run at load average 10)
#   regexp       0.72   (target 1.5; was 1.4)
# Array elements in order live in a vector, and calls reuse their frame record's activation
# object. What remains for fib and properties: a call still copies its scope chain, binds
# each parameter by name in the activation's member tree and builds references (a member id
# with its name) for callees and assignment targets; a property name computed as text is
# interned again at each access.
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
