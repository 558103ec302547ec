#!/usr/bin/env bash
# The folder comparison document against find: set-up, load and full listing of two trees of
# 100,000 files each (100 folders x 10 subfolders x 100 sparse files of 0-8 KiB) by
# FoldersDriver, and `find L R -printf '%s %T@\n'` over the same trees; warm, then cold
# (the trees' pages evicted with vmtouch -e before each run). Then the driver's peak heap per
# compared path from a heaptrack run. Prints the load average beside the figures.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TREES=$PEERS_DATA/folders
export VINDLE_FOLDER_TREES=$TREES
DRIVER=$PEERS_BIN/FoldersDriver
RUNS=${RUNS:-5}
# The driver makes the trees when they are missing (listing nothing: both sides absent).
[[ -d $TREES/R ]] || "$DRIVER" "$TREES/none" "$TREES/none" >/dev/null

# Both see the same paths: the driver's records are the union of the two listings.
items=$("$DRIVER" "$TREES/L" "$TREES/R")
union=$( (cd "$TREES/L" && find . -mindepth 1 -printf '%P\n'; cd "$TREES/R" && find . -mindepth 1 -printf '%P\n') | sort -u | wc -l)
[[ $items == "$union" ]] || { echo "driver listed $items paths, find $union" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
lib="'$DRIVER' '$TREES/L' '$TREES/R'"
peer="find '$TREES/L' '$TREES/R' -printf '%s %T@\n'"
peer_compare "folders: set-up, load, full listing (warm)" "$RUNS" "$lib" "$peer"
if command -v vmtouch >/dev/null; then
  peer_compare "folders: set-up, load, full listing (cold)" "$RUNS" "$lib" "$peer" \
    "vmtouch -q -e '$TREES' >/dev/null 2>&1 || true"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

if command -v heaptrack >/dev/null; then
  out=$PEERS_DATA/folders-heaptrack
  rm -f "$out".*
  heaptrack -o "$out" "$DRIVER" "$TREES/L" "$TREES/R" >/dev/null 2>&1
  peak=$(heaptrack_print "$out".* 2>/dev/null | sed -n 's/^peak heap memory consumption: //p')
  echo "folders: peak heap $peak for $items paths"
  rm -f "$out".*
fi
