#!/usr/bin/env bash
# MD5, base64, file and folder copies and a folder scan, as whole processes against
# md5sum, base64, cp and find. Run by hand after a build (never by CI):
#   bash bench/peers/files.sh [RUNS]
# Inputs are generated under $PEERS_DATA and removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RUNS=${1:-5}
DRIVER=$PEERS_BIN/FilesDriver
[[ -x $DRIVER ]] || { echo "build FilesDriver first" >&2; exit 1; }
D=$PEERS_DATA/files
rm -rf "$D"
mkdir -p "$D"
trap 'rm -rf "$D"' EXIT

echo "generating inputs under $D"
head -c 1G /dev/urandom >"$D/1g.bin"
head -c 200M /dev/urandom >"$D/200m.bin"
base64 -w 0 "$D/200m.bin" >"$D/200m.b64"
# 20,000 small files (0 to 4 KiB) in 200 folders, each with its own date.
python3 - "$D/tree" <<'EOF'
import os, random, sys
random.seed(1)
root = sys.argv[1]
for f in range(200):
    folder = os.path.join(root, "d%03d" % f)
    os.makedirs(folder)
    for i in range(100):
        path = os.path.join(folder, "f%03d.txt" % i)
        with open(path, "wb") as out:
            out.write(random.randbytes(random.randint(0, 4096)))
        when = 1_000_000_000 + random.randint(0, 600_000_000)
        os.utime(path, (when, when))
EOF
# 100,000 empty files in 1,000 folders of 10 sub-folders each.
python3 - "$D/scan" <<'EOF'
import os, sys
root = sys.argv[1]
for a in range(100):
    for b in range(10):
        folder = os.path.join(root, "a%02d" % a, "b%d" % b)
        os.makedirs(folder)
        for i in range(100):
            open(os.path.join(folder, "file%02d" % i), "wb").close()
EOF
sync

# Same answers first: a benchmark that is fast but wrong is worthless.
peer_same_output "'$DRIVER' md5 '$D/1g.bin'" "md5sum '$D/1g.bin' | cut -d' ' -f1"
"$DRIVER" base64-encode "$D/200m.bin" "$D/enc.lib"
cmp "$D/enc.lib" "$D/200m.b64"
"$DRIVER" base64-decode "$D/200m.b64" "$D/dec.lib"
cmp "$D/dec.lib" "$D/200m.bin"
rm -f "$D/enc.lib" "$D/dec.lib"
"$DRIVER" copy "$D/1g.bin" "$D/copy.bin"
cmp "$D/copy.bin" "$D/1g.bin"
[[ $(stat -c '%a %Y' "$D/copy.bin") == $(stat -c '%a %Y' "$D/1g.bin") ]]
rm -f "$D/copy.bin"
"$DRIVER" copy-tree "$D/tree" "$D/tree.copy"
diff -r "$D/tree" "$D/tree.copy"
peer_same_output "cd '$D/tree' && find . -type f -printf '%m %TY%Tm%Td%TH%TM%.2TS %p\n' | sort" \
  "cd '$D/tree.copy' && find . -type f -printf '%m %TY%Tm%Td%TH%TM%.2TS %p\n' | sort"
rm -rf "$D/tree.copy"
peer_same_output "'$DRIVER' scan '$D/scan' | sort" \
  "find '$D/scan' -printf '%s %T@ %p\n' | sed 's/\.[0-9]* / /' | sort"
sync

peer_compare "MD5 of 1 GB vs md5sum" "$RUNS" \
  "'$DRIVER' md5 '$D/1g.bin'" "md5sum '$D/1g.bin'"
peer_compare "base64 encode 200 MB vs base64 -w 0" "$RUNS" \
  "'$DRIVER' base64-encode '$D/200m.bin' '$D/out'" "base64 -w 0 '$D/200m.bin' >'$D/out'" \
  "rm -f '$D/out'; sync"
peer_compare "base64 decode 200 MB vs base64 -d" "$RUNS" \
  "'$DRIVER' base64-decode '$D/200m.b64' '$D/out'" "base64 -d '$D/200m.b64' >'$D/out'" \
  "rm -f '$D/out'; sync"
peer_compare "copy one 1 GB file vs cp" "$RUNS" \
  "'$DRIVER' copy '$D/1g.bin' '$D/copy.bin'" "cp '$D/1g.bin' '$D/copy.bin'" \
  "rm -f '$D/copy.bin'; sync"
peer_compare "copy 20,000 small files with dates vs cp -r" "$RUNS" \
  "'$DRIVER' copy-tree '$D/tree' '$D/tree.copy'" \
  "cp -r --preserve=timestamps '$D/tree' '$D/tree.copy'" \
  "rm -rf '$D/tree.copy'; sync"
peer_compare "scan 100,000 files vs find -printf" "$RUNS" \
  "'$DRIVER' scan '$D/scan'" "find '$D/scan' -printf '%s %T@ %p\n'"
