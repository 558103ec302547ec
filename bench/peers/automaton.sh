#!/usr/bin/env bash
# The automaton compiler's tokenizer against a flex scanner of the same C-like token rules
# (identifiers, numbers, strings, line comments, blanks, any other character), as whole
# processes over 100 MB of generated source-like text: token counts are checked equal, then
# the median time ratio is printed with the load average.
# Usage: bench/peers/automaton.sh [RUNS]   (default 7; never run by CI)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-7}
DRIVER=$PEERS_BIN/AutomatonDriver
[[ -x $DRIVER ]] || { echo "build AutomatonDriver first (cmake --build build)" >&2; exit 1; }
command -v flex >/dev/null && command -v cc >/dev/null || { echo "needs flex and cc" >&2; exit 1; }

TEXT=$PEERS_DATA/automaton-text-100M.txt
if [[ ! -s $TEXT ]]; then
  python3 - "$TEXT" <<'PY'
import random, sys
random.seed(31)
pieces = ["int", "return", "value_1", "x", "_tmp", "count", "42", "7", "1000", " ", " ", "\n",
          "\t", "+", "-", "(", ")", ";", "{", "}", "=", "\"text here\"", "\"x\"", "// comment\n",
          "\"open\n", "/", "*"]
target = 100 * 1024 * 1024
out, size = [], 0
while size < target:
    p = random.choice(pieces)
    out.append(p)
    size += len(p)
open(sys.argv[1], "w").write("".join(out))
PY
fi

SCANNER=$PEERS_DATA/automaton-flex
if [[ ! -x $SCANNER ]]; then
  cat > "$PEERS_DATA/automaton.l" <<'L'
%option noyywrap nounput noinput
%{
static unsigned long long tokens;
%}
%%
[A-Za-z_][A-Za-z0-9_]*  { ++tokens; }
[0-9]+                  { ++tokens; }
\"[^"\n]*\"             { ++tokens; }
"//"[^\n]*              { ++tokens; }
[ \t\n]+                { ++tokens; }
.|\n                    { ++tokens; }
%%
int main(void) { yylex(); printf("%llu\n", tokens); return 0; }
L
  flex -o "$PEERS_DATA/automaton.c" "$PEERS_DATA/automaton.l"
  cc -O2 -o "$SCANNER" "$PEERS_DATA/automaton.c"
fi

peer_same_output "$DRIVER $TEXT" "$SCANNER < $TEXT"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "tokens of 100 MB (afd_run vs flex -O2)" "$RUNS" "$DRIVER $TEXT" "$SCANNER < $TEXT"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
