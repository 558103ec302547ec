#!/usr/bin/env bash
# Text reading, line breaking and whole-file conversion against `wc -l` and `iconv`.
# Usage: bench/peers/text.sh [RUNS]   (build first; files are made once under $PEERS_DATA)
#
# Last measured on the team machine, quiet (9 paired runs, load average under 5):
#   52 MB UTF-8, whole text + text array      6.37   (target 3; was 16.8, then 8.44)
#   52 MB UTF-8, get_line                     3.62   (target 4; was 28, then 4.92)
#   52 MB UTF-8, kernel floor                 4.01   (no library: fresh memory, one read)
#   89 MB UTF-16LE, whole text + text array   7.06   (target 3; was 11.3, then 7.11)
#   89 MB UTF-16LE, get_line                  2.70   (target 4; was 21, then 3.90)
#   89 MB UTF-16LE, kernel floor              4.43   (no library: fresh memory, one read)
#   100 MB Windows-1252 -> UTF-8              0.78   (target 1.2; was 2.1)
#   100 MB UTF-16LE -> UTF-8                  1.05   (target 1.2; was 2.2)
#   100 MB Shift-JIS -> UTF-8                 1.50   (target 1.5; was 6.3)
# The whole-text jobs cannot reach 3 here: reading the file whole into fresh memory in one
# call, without the library, already costs 4-4.4 times `wc -l` on a quiet machine (the
# kernel faults in and zeroes 13,000-22,000 new pages and copies into them; wc reuses one
# small buffer and counts with vector instructions, 12 ms for 52 MB). Huge pages cut the
# faults but stall in compaction with this machine's defrag setting (120-610 ms runs).
# Shift-JIS: the library's user time (0.7 s) is below iconv's (0.9 s); its system time
# writing 135 MB into the page cache swings 0.17-1.1 s between runs, so that row moves
# around its median. get_line reads a descriptor 64 KiB ahead.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-7}
DRIVER=$PEERS_BIN/TextDriver
[[ -x $DRIVER ]] || { echo "build TextDriver first" >&2; exit 1; }

# Random lines of words, mostly ASCII with accented, euro, Cyrillic and CJK characters
# (none of whose UTF-16 forms holds a 0A byte, so `wc -l` counts only line ends), written
# in ENCODING until SIZE bytes. Deterministic.
make_text() {  # FILE SIZE ENCODING BOM(0/1) ALPHABET
  [[ -s $1 ]] && return 0
  python3 - "$@" <<'EOF'
import random, sys
path, size, encoding, bom, alphabet = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4] == "1", sys.argv[5]
rng = random.Random(25)
letters = {
    "latin": "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" * 6 + "éüßäöñç€",
    "mixed": "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" * 6 + "éü€жд中文字",
    "japanese": "abcdefghijklmnopqrstuvwxyz0123456789" + "あいうえおかきくけこさしすせそアイウエオ日本語漢字文化東京" * 2 + "ｱｲｳｴｵ",
}[alphabet]
out = bytearray()
if bom:
    out += "\ufeff".encode(encoding)
while len(out) < size:
    words = ["".join(rng.choice(letters) for _ in range(rng.randint(1, 9))) for _ in range(rng.randint(2, 15))]
    out += (" ".join(words) + "\n").encode(encoding)
open(path, "wb").write(out)
EOF
}

D=$PEERS_DATA
make_text "$D/text-utf8.txt" 52000000 utf-8 0 mixed
make_text "$D/text-utf16le.txt" 89000000 utf-16-le 1 mixed
make_text "$D/text-1252.txt" 100000000 cp1252 0 latin
make_text "$D/text-utf16le-plain.txt" 100000000 utf-16-le 0 mixed
make_text "$D/text-sjis.txt" 100000000 shift_jis 0 japanese
OUT=$D/text-out
mkdir -p "$OUT"

for f in utf8 utf16le; do
  peer_same_output "$DRIVER array $D/text-$f.txt" "wc -l < $D/text-$f.txt"
  peer_same_output "$DRIVER lines $D/text-$f.txt" "wc -l < $D/text-$f.txt"
  peer_compare "$f: whole text + text array, vs wc -l" "$RUNS" \
    "$DRIVER array $D/text-$f.txt" "wc -l $D/text-$f.txt"
  peer_compare "$f: get_line, vs wc -l" "$RUNS" \
    "$DRIVER lines $D/text-$f.txt" "wc -l $D/text-$f.txt"
  peer_compare "$f: (kernel floor: fresh memory, one read), vs wc -l" "$RUNS" \
    "$DRIVER floor $D/text-$f.txt" "wc -l $D/text-$f.txt"
done

convert_job() {  # NAME FROM_NUMBER FROM_NAME FILE
  "$DRIVER" convert "$2" 65001 "$4" "$OUT/lib.txt"
  iconv -f "$3" -t UTF-8 "$4" >"$OUT/peer.txt"
  cmp "$OUT/lib.txt" "$OUT/peer.txt" || { echo "$1: outputs differ" >&2; return 1; }
  peer_compare "$1 -> UTF-8, whole file, vs iconv" "$RUNS" \
    "$DRIVER convert $2 65001 $4 $OUT/lib.txt" "iconv -f $3 -t UTF-8 $4 > $OUT/peer.txt" \
    "rm -f $OUT/lib.txt $OUT/peer.txt"
}
convert_job "Windows-1252" 1252 CP1252 "$D/text-1252.txt"
convert_job "UTF-16LE" 65563 UTF-16LE "$D/text-utf16le-plain.txt"
convert_job "Shift-JIS" 65560 SHIFT_JIS "$D/text-sjis.txt"
rm -rf "$OUT"
