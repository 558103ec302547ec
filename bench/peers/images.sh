#!/usr/bin/env bash
# Decoding a 4,000 x 3,000 PNG and a JPEG of the same picture and writing each as PNG, as
# whole processes against ImageMagick's convert; and comparing two such pictures (identical,
# and with a third of the pixels changed) with `vindle --cli -X xml` against ImageMagick's
# `compare -metric AE`, decoding included on both sides. Run by hand after a build (never
# by CI):
#   bash bench/peers/images.sh [RUNS]
# Inputs are generated under $PEERS_DATA and removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
DRIVER=$PEERS_BIN/ImagesDriver
[[ -x $DRIVER ]] || { echo "build ImagesDriver first" >&2; exit 1; }
D=$PEERS_DATA/images
rm -rf "$D"
mkdir -p "$D"
trap 'rm -rf "$D"' EXIT

echo "generating inputs under $D"
# A photograph-like picture: smooth gradients and a channel of noise.
/usr/bin/python3 - "$D" <<'PY'
import sys
from PIL import Image
size = (4000, 3000)
red = Image.linear_gradient("L").resize(size)
green = Image.linear_gradient("L").rotate(90).resize(size)
blue = Image.effect_noise(size, 40)
im = Image.merge("RGB", (red, green, blue))
im.save(sys.argv[1] + "/a.png")
im.save(sys.argv[1] + "/a.jpg", quality=90)
# The twin with every third pixel changed far beyond the difference threshold.
px = bytearray(im.tobytes())
for i in range(0, len(px), 9):
    px[i] = (px[i] + 128) % 256
Image.frombytes("RGB", size, bytes(px)).save(sys.argv[1] + "/b.png")
PY

# Both writers must give the same pixels before their times mean anything.
same_pixels() {
  /usr/bin/python3 -c 'import sys; from PIL import Image; a, b = (Image.open(p).convert("RGB").tobytes() for p in sys.argv[1:]); sys.exit(a != b)' "$1" "$2"
}
for input in a.png a.jpg; do
  "$DRIVER" "$D/$input" "$D/lib.png"
  /usr/bin/convert "$D/$input" "$D/peer.png"
  same_pixels "$D/lib.png" "$D/peer.png" || { echo "$input: the PNG outputs differ" >&2; exit 1; }
done

# Both comparisons end with 1 for different pictures: wrapped so that a run reads as done.
VINDLE=$PEERS_BIN/vindle
[[ -x $VINDLE ]] || { echo "build vindle first" >&2; exit 1; }
vindle_count() {
  "$VINDLE" --cli -X xml "$1" "$2" >"$D/report.xml" || [[ $? == 1 ]]
  xmllint --xpath "string(//statistics/all/pair[@roles='1,2']/granularity[@type='pixels']/@changed)" "$D/report.xml"
}
# compare prints large counts in exponent form ("4e+06").
peer_count() {
  { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || [[ $? == 1 ]]; } | awk '{ printf "%.0f", $1 }'
}
for twin in a.png b.png; do
  ours=$(vindle_count "$D/a.png" "$D/$twin") theirs=$(peer_count "$D/a.png" "$D/$twin")
  [[ $ours == "$theirs" ]] || { echo "$twin: different pixels $ours, compare says $theirs" >&2; exit 1; }
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "compare 4000x3000 PNG pair, identical" "$RUNS" \
  "$VINDLE --cli -X xml $D/a.png $D/a.png >/dev/null" \
  "/usr/bin/compare -metric AE $D/a.png $D/a.png null:"
peer_compare "compare 4000x3000 PNG pair, a third changed" "$RUNS" \
  "$VINDLE --cli -X xml $D/a.png $D/b.png >/dev/null || [[ \$? == 1 ]]" \
  "/usr/bin/compare -metric AE $D/a.png $D/b.png null: || [[ \$? == 1 ]]"
peer_compare "decode 4000x3000 PNG, write PNG" "$RUNS" \
  "$DRIVER $D/a.png $D/lib.png" "/usr/bin/convert $D/a.png $D/peer.png"
peer_compare "decode 4000x3000 JPEG, write PNG" "$RUNS" \
  "$DRIVER $D/a.jpg $D/lib.png" "/usr/bin/convert $D/a.jpg $D/peer.png"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
