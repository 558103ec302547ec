#!/usr/bin/env bash
# Shared helpers for the whole-process comparisons against Debian's tools.
# Sourced by the job scripts beside it; never run by CI.
#
#   peer_compare NAME RUNS 'LIBRARY COMMAND' 'PEER COMMAND' ['SETUP COMMAND']
# runs the two commands alternately RUNS times (SETUP, untimed, before each run,
# e.g. to remove an earlier copy), and prints the median of the per-pair ratios
# library time / peer time, with both medians in seconds.
set -euo pipefail

PEERS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PEERS_ROOT=$(cd "$PEERS_DIR/../.." && pwd)
PEERS_BUILD=${VINDLE_BUILD_DIR:-$PEERS_ROOT/build}
PEERS_BIN=$PEERS_BUILD/bin
PEERS_DATA=${PEERS_DATA:-${TMPDIR:-/tmp}/vindle-peers}
mkdir -p "$PEERS_DATA"

_peer_time() {  # prints the wall time of one run of "$1" in seconds
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; return 1; }
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", (e - s) / 1e9 }'
}

_median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peer_compare() {
  local name=$1 runs=$2 lib=$3 peer=$4 setup=${5:-true}
  local i tl tp ratios="" libs="" peers=""
  for ((i = 0; i < runs; i++)); do
    bash -c "$setup"; tl=$(_peer_time "$lib")
    bash -c "$setup"; tp=$(_peer_time "$peer")
    libs+="$tl"$'\n'; peers+="$tp"$'\n'
    ratios+=$(awk -v a="$tl" -v b="$tp" 'BEGIN { printf "%.4f", a / b }')$'\n'
  done
  printf '%-58s ratio %6.2f   library %8.3f s   peer %8.3f s\n' "$name" \
    "$(printf '%s' "$ratios" | _median)" "$(printf '%s' "$libs" | _median)" "$(printf '%s' "$peers" | _median)"
}

# Checks that two commands print the same thing (a benchmark that is fast but wrong is worthless).
peer_same_output() {
  local a b
  a=$(bash -c "$1") b=$(bash -c "$2")
  [[ "$a" == "$b" ]] || { echo "outputs differ: '$a' vs '$b'" >&2; return 1; }
}
