#!/usr/bin/env bash
# The multi-state lexer against a flex scanner of the same three-state language (start
# conditions with yy_push_state and yy_pop_state: words, strings with escapes, nested
# comments), as whole processes over 10 MB of generated text: token counts are checked
# equal, then the median time ratio is printed with the load average.
# Usage: bench/peers/lexer.sh [RUNS]   (default 7; never run by CI)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-7}
DRIVER=$PEERS_BIN/LexerDriver
[[ -x $DRIVER ]] || { echo "build LexerDriver first (cmake --build build)" >&2; exit 1; }
command -v flex >/dev/null && command -v cc >/dev/null || { echo "needs flex and cc" >&2; exit 1; }

TEXT=$PEERS_DATA/lexer-text-10M.txt
if [[ ! -s $TEXT ]]; then
  python3 - "$TEXT" <<'PY'
import random, sys
random.seed(141)
pieces = ["abc", "x", " ", "\n", "\t", "\"", "\\", "\\\"", "/*", "*/", "*", "/", "q", "(", "**/",
          "/**", "\\\\", "7", "zz", "<<", "<", "<<<", "word", "  "]
target = 10 * 1024 * 1024
out, size = [], 0
while size < target:
    p = random.choice(pieces)
    out.append(p)
    size += len(p)
open(sys.argv[1], "w").write("".join(out))
PY
fi

SCANNER=$PEERS_DATA/lexer-flex
if [[ ! -x $SCANNER || $DRIVER -nt $SCANNER ]]; then
  "$DRIVER" --flex > "$PEERS_DATA/lexer.l"
  flex -o "$PEERS_DATA/lexer.c" "$PEERS_DATA/lexer.l"
  cc -O2 -o "$SCANNER" "$PEERS_DATA/lexer.c"
fi

peer_same_output "$DRIVER $TEXT" "$SCANNER < $TEXT"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "tokens of 10 MB, three states (MultiStateParser vs flex -O2)" "$RUNS" "$DRIVER $TEXT" "$SCANNER < $TEXT"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
