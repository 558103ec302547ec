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
# Last measured on the team machine (paired runs, load average 10 to 17 from other builds;
# wall-time ratios move by a fifth between runs here):
#   arithmetic   0.81   (target 1.5; was 5.4)
#   fib          1.72 to 2.09   (target 1.5; was 14.9; 2.29 before the changes below)
#   strings      0.87   (target 1.5; was 3.2)
#   properties   1.34 to 1.61   (target 1.5; was 7.3; 1.62 before the changes below)
#   regexp       0.62   (target 1.5; was 1.4)
# Instructions (callgrind, the steadier measure), before -> after the in-frame dispatch of the
# loop, inline pushes, variant moves by bytes and direct Array element reads: fib(20)
# 113.3 M -> 98.1 M, properties 1.539 G -> 1.227 G; duk runs fib.js in 240 M (ours 632 M)
# and properties.js in 1.029 G (ours 1.227 G).
# Array elements in order live in a vector, calls reuse their frame record's activation
# object, computed names hit a per-thread cache and a callee is found in one walk. What
# remains for fib (about 4200 instructions a call, duk's 1600): the call copies its scope chain, binds
# each parameter by name in the activation's member tree, pushes and pops a frame record
# with its holders, and each name is still looked up in the member trees of the chain
# (slots for the locals of functions that cannot add names dynamically are the next step);
# for properties, every access to a global variable walks the global object's tree.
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
