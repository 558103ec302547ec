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
