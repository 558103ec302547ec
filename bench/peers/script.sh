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
# Last measured on the team machine (three paired runs of 9 against main's build, load
# average 21 to 28 from other builds; wall-time ratios move by a fifth between runs here):
#   arithmetic   0.62 to 0.81 -> 0.42 to 0.56   (target 1.5)
#   fib          2.20 to 2.30 -> 1.04, 1.14, 1.23   (target 1.5)
#   strings      0.99 to 1.13 -> 0.79 to 0.93   (target 1.5)
#   properties   1.60 to 1.77 -> 1.39, 1.23, 1.19   (target 1.5)
#   regexp       0.57 to 0.68 -> 0.47 to 0.60   (target 1.5)
# Instructions (callgrind, the steadier measure): fib.js 632 M -> 422 M (duk 240 M),
# properties.js 1.256 G -> 853 M (duk 1.029 G).
# Each function body's declared names get slots worked out once from its code: a call reads
# its parameters and variables through its frame record's pointers to their members (kept
# from call to call in that record, which also binds the parameters through them) while no
# with or catch scope lies above its activation; other names read where the chain is the
# outermost object alone or with the call's activation remember that object's member at
# their code position; ++, -- and returns of such names and calls of script functions skip
# the references and the general call path; a number read so with an integer literal and a
# numeric operator after it gives the result at once. What remains for fib (about 2800
# instructions a call, duk's 1600): the dispatch of each instruction (the frame's blocks
# checked after it), the frame record pushed and cleared, the captured chain copied, the
# values moved through the comb-shaped stack; for properties, the computed member names
# and the 5,000-member tree.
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
