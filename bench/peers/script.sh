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
# Last measured on the team machine (paired runs, load average 10 to 15 from other builds;
# wall-time ratios move by a fifth between runs here; before -> after the slots below):
#   arithmetic   0.76 -> 0.50 to 0.59   (target 1.5)
#   fib          1.98 to 2.19 -> 1.42 to 1.44   (target 1.5)
#   strings      0.86 to 0.92 -> 0.68 to 0.80   (target 1.5)
#   properties   1.58 to 1.80 -> 1.41, 1.46, 1.47 and 1.64 in four runs   (target 1.5)
#   regexp       0.58 to 0.66 -> 0.57 to 0.61   (target 1.5)
# Instructions (callgrind, the steadier measure): fib.js 632 M -> 479 M (duk 240 M),
# properties.js 1.256 G -> 1.095 G (duk 1.029 G).
# Each function body's declared names get slots worked out once from its code: a call reads
# its parameters and variables through its frame record's pointers to their members (kept
# from call to call in that record, which also binds the parameters through them) while no
# with or catch scope lies above its activation; other names read where the chain is the
# outermost object alone or with the call's activation remember that object's member at
# their code position; ++, -- and returns of such names and calls of script functions skip
# the references and the general call path. What remains for fib (about 3200 instructions
# a call, duk's 1600): the dispatch of each instruction (its operands copied, the frame's
# blocks checked), the frame record pushed and cleared, the values moved through the
# comb-shaped stack; for properties, the computed member names and the 5,000-member tree.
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
