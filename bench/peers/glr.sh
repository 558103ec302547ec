#!/usr/bin/env bash
# The generalized parser against bison's GLR parser (%glr-parser, every rule merging its
# parses) on 10^6 tokens of unambiguous expressions, the same token stream on both sides
# (checked to be accepted by both), then the median time ratio of whole-process runs. The
# ambiguous expression grammar is timed alone (10^4 tokens, at most 256 heads): bison's
# parser, resolving every parse with %merge or %dprec, does not end 50 tokens of it within
# 20 s. Needs the build's GlrDriver.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
driver=$PEERS_BIN/GlrDriver
runs=${RUNS:-11}

# bison_program NAME RULES PATTERN: a GLR parser of RULES whose scanner gives PATTERN (C
# token names) repeated until COUNT (argv[1]) tokens, then n.
bison_program() {
  local name=$1 rules=$2 pattern=$3
  cat > "$PEERS_DATA/glr-$name.y" <<EOY
%glr-parser
%code top {
#define YYMAXDEPTH 100000000
}
%code {
#include <stdio.h>
#include <stdlib.h>
static int yylex(void);
static void yyerror(const char* m) { (void)m; }
static YYSTYPE pick(YYSTYPE a, YYSTYPE b) { (void)b; return a; }
static long count, given;
}
%token PLUS TIMES N OPEN CLOSE
%%
$rules
%%
static int yylex(void) {
  static const int pattern[] = {$pattern};
  const long n = sizeof pattern / sizeof pattern[0];
  /* the pattern as often as it takes to reach count with the final n */
  const long body = count > 1 ? (count - 1 + n - 1) / n * n : 0;
  const long at = given++;
  if (at < body) return pattern[at % n];
  if (at == body) return N;
  return 0;
}
int main(int argc, char** argv) {
  count = argc > 1 ? atol(argv[1]) : 1;
  puts(yyparse() == 0 ? "accepted" : "rejected");
  return 0;
}
EOY
  bison -Wnone -o "$PEERS_DATA/glr-$name.c" "$PEERS_DATA/glr-$name.y"
  cc -O2 -w -o "$PEERS_DATA/glr-$name" "$PEERS_DATA/glr-$name.c"
}

bison_program unambiguous \
  'e: e PLUS t %merge <pick> | t %merge <pick> ; t: t TIMES f %merge <pick> | f %merge <pick> ; f: N %merge <pick> | OPEN e CLOSE %merge <pick> ;' \
  'N, PLUS, OPEN, N, TIMES, N, PLUS, N, CLOSE, TIMES'
peer_same_output "'$driver' unambiguous 1000000" "'$PEERS_DATA/glr-unambiguous' 1000000"
[[ $("$driver" unambiguous 1000000) == accepted ]] || { echo "not accepted" >&2; exit 1; }
peer_compare "GLR parse, unambiguous expressions, 10^6 tokens" "$runs" \
  "'$driver' unambiguous 1000000" "'$PEERS_DATA/glr-unambiguous' 1000000"
[[ $("$driver" ambiguous 10000) == accepted ]] || { echo "ambiguous: not accepted" >&2; exit 1; }
times=""
for ((i = 0; i < runs; i++)); do times+=$(_peer_time "'$driver' ambiguous 10000")$'\n'; done
printf '%-58s library %8.3f s\n' "GLR parse, ambiguous expressions, 10^4 tokens" \
  "$(printf '%s' "$times" | _median)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
