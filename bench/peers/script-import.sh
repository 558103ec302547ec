#!/usr/bin/env bash
# A command-line script importing a unified patch into a merge and saving the result
# (`vindle --cli --script-text`, start-up included) against GNU patch (`patch -o`), on a
# generated text of 20,000 lines with a change every 20 lines. The outputs are checked byte
# for byte first.
# Usage: bench/peers/script-import.sh [RUNS]   (default 5; build first; never run by CI)
#
# Last measured on the team machine (3 paired runs, under load from other builds): ratio 5.2,
# 0.120 s against 0.022 s; the program's start-up and scripting environment dominate.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-5}
VINDLE=$PEERS_BIN/vindle
[[ -x $VINDLE ]] || { echo "build vindle first" >&2; exit 1; }
D=$PEERS_DATA/script-import
mkdir -p "$D/home"
awk 'BEGIN { for (i = 1; i <= 20000; ++i) print "line " i " of the text" }' >"$D/a.txt"
awk '{ if (NR % 20 == 0) print "changed " $0; else print }' "$D/a.txt" >"$D/b.txt"
diff -u "$D/a.txt" "$D/b.txt" >"$D/x.patch" || true
SCRIPT="var p = Document.Parameters(); p.gui_type = 'merge2';
p.left.url = 'a.txt'; p.right.url = 'a.txt'; p.result.url = 'out.txt';
var d = Document(p), s = OptionsSet(), o = s['export'].unixpatch_import;
o['from.location'].url = 'x.patch'; o.source = 'left'; o.target = 'result'; o.preview = false;
d.do_import('unixpatch', false, undefined, s); d.do_export('result', false)"
printf '%s' "$SCRIPT" >"$D/import.js"
cat >"$D/mine.sh" <<END
cd '$D' && env -u DISPLAY HOME='$D/home' XDG_CONFIG_HOME='$D/home' '$VINDLE' --cli \
  --script-text "\$(cat import.js)" >/dev/null 2>&1
END
MINE="bash $D/mine.sh"
PEER="patch -s -o $D/gnu.txt $D/a.txt $D/x.patch"
$MINE && $PEER && cmp -s "$D/out.txt" "$D/gnu.txt" ||
  { echo "the scripted import and patch differ" >&2; exit 1; }
peer_compare "scripted patch import vs patch" "$RUNS" "$MINE" "$PEER" "rm -f $D/out.txt $D/gnu.txt"
