#!/usr/bin/env bash
# decodeURI and decodeURIComponent over 10 MB of percent-escaped 4-byte UTF-8 sequences,
# script runner against Debian's duk, as whole processes. The decoding must stay linear:
# the "decode" lines minus the "build" line (the same script without the two calls) give
# the time of the two decodings.
# Usage: bench/peers/script-decode.sh [RUNS]   (default 7; never run by CI)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-7}
RUNNER=$PEERS_BIN/zub_script_runner
[[ -x $RUNNER ]] || { echo "build zub_script_runner first (cmake --build build)" >&2; exit 1; }
command -v duk >/dev/null || { echo "duk is missing (scripts/install-deps.sh installs duktape)" >&2; exit 1; }

BUILD=$PEERS_DATA/script-decode-build.js
CHECK=$PEERS_DATA/script-decode-check.js
# Both interpreters print with out(); duk's own function is print.
cat >"$BUILD" <<'SCRIPT'
if (typeof out == "undefined") out = print;
var s = "%F0%9F%98%80";
while (s.length < 10 * 1024 * 1024) s = s + s;
SCRIPT
for f in decodeURI decodeURIComponent; do
  cp "$BUILD" "$PEERS_DATA/script-$f.js"
  echo "out($f(s).length > 0);" >>"$PEERS_DATA/script-$f.js"
done
cp "$BUILD" "$CHECK"
echo 'out(encodeURIComponent(decodeURI(s)) === s && decodeURIComponent(s) === decodeURI(s));' >>"$CHECK"
echo 'out(s.length > 0);' >>"$BUILD"

for script in "$CHECK" "$BUILD" "$PEERS_DATA"/script-decodeURI*.js; do
  peer_same_output "$RUNNER $script" "duk $script"
done
[[ $($RUNNER "$CHECK") == true ]] || { echo "the decodings do not give the text back" >&2; exit 1; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "build 10 MB of escaped 4-byte sequences" "$RUNS" "$RUNNER $BUILD" "duk $BUILD"
for f in decodeURI decodeURIComponent; do
  peer_compare "build it and $f it" "$RUNS" "$RUNNER $PEERS_DATA/script-$f.js" \
    "duk $PEERS_DATA/script-$f.js"
done
