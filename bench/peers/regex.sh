#!/usr/bin/env bash
# Regular expressions and natural order against Debian's tools, as whole processes:
#   - lines of 100 MB of UTF-8 holding a match, vs `grep -E -c` (one pattern with a literal
#     start, one without, one opening with an alternation around a literal every match
#     holds, over log lines);
#   - natural order of 1M file names, vs `LC_ALL=C sort -V --parallel=1`.
# Usage: bench/peers/regex.sh [RUNS]   (default 7; never run by CI)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-7}
DRIVER=$PEERS_BIN/RegexDriver
[[ -x $DRIVER ]] || { echo "build RegexDriver first (cmake --build build)" >&2; exit 1; }

TEXT=$PEERS_DATA/regex-text-100M.txt
NAMES=$PEERS_DATA/regex-names-1M.txt

# Log-like lines of words, some non-ASCII, about one in fifty with "error: <number>".
if [[ ! -s $TEXT ]]; then
  python3 - "$TEXT" <<'EOF'
import random, sys
random.seed(25)
words = ["alpha", "beta", "gamma", "delta", "request", "reply", "server", "client",
         "timeout", "value", "ok", "done", "café", "naïve", "Größe", "日本語", "ошибка",
         "2024-05-17", "12:30:01", "id=4711", "status", "warning", "info"]
target = 100 * 1024 * 1024
out = []
size = 0
while size < target:
    n = random.randint(4, 14)
    line = " ".join(random.choice(words) for _ in range(n))
    if random.randint(0, 49) == 0:
        line += " error: %d" % random.randint(1, 99999)
    line += "\n"
    out.append(line)
    size += len(line.encode())
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("".join(out))
EOF
fi

# Log lines, about one in forty holding " timeout after ", a third of those not matching.
LOG=$PEERS_DATA/regex-log-100M.txt
if [[ ! -s $LOG ]]; then
  python3 - "$LOG" <<'EOF'
import random, sys
random.seed(27)
levels = ["INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR", "FATAL"]
words = ["alpha", "beta", "server", "client", "request", "reply", "status", "café", "naïve",
         "Größe", "日本語", "ошибка", "value", "done", "pool", "cache", "session"]
target = 100 * 1024 * 1024
out = []
size = 0
while size < target:
    stamp = "2024-05-%02d %02d:%02d:%02d" % (random.randint(1, 28), random.randint(0, 23),
                                            random.randint(0, 59), random.randint(0, 59))
    level = random.choice(levels)
    if random.randint(0, 39) == 0:
        lead = random.choice(["ERROR", "FATAL", "WARN"]) if random.randint(0, 2) else level
        unit = random.choice(["ms", "ms", "ms", "s"])
        line = "%s %s %s timeout after %d %s" % (stamp, lead, random.choice(words[:7]),
                                                random.randint(1, 99999), unit)
    else:
        line = stamp + " " + level + " " + " ".join(random.choice(words) for _ in range(random.randint(3, 10)))
    line += "\n"
    out.append(line)
    size += len(line.encode())
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("".join(out))
EOF
fi

# Names on which version sort and natural order agree: letters, digits without leading
# zeros and one common extension (sort -V orders letters before other characters and cuts
# extensions first; neither differs here). One in ten has a non-ASCII word.
if [[ ! -s $NAMES ]]; then
  python3 - "$NAMES" <<'EOF'
import random, sys
random.seed(26)
stems = ["img", "IMG", "photo", "report", "chapter", "track", "scan", "file", "Data",
         "log", "backup", "draft", "été", "Ärger", "naïve", "データ"]
def number():
    return str(random.randint(1, 10 ** random.randint(1, 6)))
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for _ in range(1000000):
        name = random.choice(stems[:12] if random.randint(0, 9) else stems) + number()
        if random.randint(0, 2) == 0:
            name += random.choice(stems[:12]) + number()
        f.write(name + ".txt\n")
EOF
fi

GREP_LITERAL='error: [0-9]+'
GREP_CLASS='[0-9]+:[0-9]+:[0-9]+ [a-z]+'

# Output goes to a file: GNU grep stops at the first match when its output is /dev/null.
OUT=$PEERS_DATA/regex-out.txt
for pattern in "$GREP_LITERAL" "$GREP_CLASS"; do
  peer_same_output "'$DRIVER' count '$pattern' '$TEXT'" "LC_ALL=C.UTF-8 grep -E -c '$pattern' '$TEXT'"
  peer_compare "regex count '$pattern', 100 MB UTF-8 vs grep -E -c" "$RUNS" \
    "'$DRIVER' count '$pattern' '$TEXT' >'$OUT'" "LC_ALL=C.UTF-8 grep -E -c '$pattern' '$TEXT' >'$OUT'"
done
GREP_LOG='(ERROR|FATAL) [a-z]+ timeout after [0-9]+ ms'
peer_same_output "'$DRIVER' count '$GREP_LOG' '$LOG'" "LC_ALL=C.UTF-8 grep -E -c '$GREP_LOG' '$LOG'"
peer_compare "regex count '$GREP_LOG', 100 MB UTF-8 vs grep -E -c" "$RUNS" \
  "'$DRIVER' count '$GREP_LOG' '$LOG' >'$OUT'" "LC_ALL=C.UTF-8 grep -E -c '$GREP_LOG' '$LOG' >'$OUT'"

peer_same_output "'$DRIVER' sort '$NAMES' | md5sum" "LC_ALL=C sort -V --parallel=1 '$NAMES' | md5sum"
peer_compare "natural order of 1M names vs sort -V --parallel=1" "$RUNS" \
  "'$DRIVER' sort '$NAMES' >'$OUT'" "LC_ALL=C sort -V --parallel=1 '$NAMES' >'$OUT'"
rm -f "$OUT"
