#!/usr/bin/env bash
# The folder comparison document against find: set-up, load and full listing of two trees of
# 100,000 files each (100 folders x 10 subfolders x 100 sparse files of 0-8 KiB) by
# FoldersDriver, and `find L R -printf '%s %T@\n'` over the same trees; warm, then cold
# (the trees' pages evicted with vmtouch -e before each run). Then the driver's peak heap per
# compared path from a heaptrack run. Then the whole program's folder run against diff -rq and
# rsync -rn (below). Prints the load average beside the figures.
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

# The whole program's folder run, start-up included: `vindle --cli` with the options set
# "differences" (the default folder options with identical items hidden, written by
# folder_options_set.py into a settings file read only), whose text listing names the
# differing files and the top-most one-sided items as `diff -rq` prints only differences,
# against `diff -rq L R` on a right tree whose dates differ from the left's, so that contents
# decide, and against `rsync -rn --itemize-changes L/ R/` on a right tree that keeps the left's
# dates, so that sizes and dates decide. For reference, the run with the default options,
# whose report holds every item, against `diff -rq` too. Each pair is generated once
# (100 x 10 folders of 100 files of 0-8 KiB, seeded), identical and with 1 % of the right's
# files changed by one byte; both sides must name the same differing paths first.
VINDLE=$PEERS_BIN/vindle
GENERATOR=$PEERS_ROOT/tests/data/folderdocument/make_folder_trees.py
if [[ -x $VINDLE ]]; then
  SETTINGS=$PEERS_DATA/folder-runs/differences.settings
  mkdir -p "$PEERS_DATA/folder-runs"
  /usr/bin/python3 "$PEERS_DIR/folder_options_set.py" "$VINDLE" "$PEERS_DATA/folder-runs/options" "$SETTINGS"
  RUN="'$VINDLE' --cli --app-settings-file '$SETTINGS' --app-settings-file-read-only --options-set differences"
  make_pair() {  # DIR GENERATOR-OPTIONS...
    local dir=$1; shift
    [[ -d $dir/R ]] || { mkdir -p "$dir" && (cd "$dir" && /usr/bin/python3 "$GENERATOR" L R \
      --folders 100 --subfolders 10 --files 100 --max-size 8192 "$@" >/dev/null); }
  }
  listed() {  # DIR: the differing paths of the program's listing
    (cd "$1" && eval "$RUN L R" | sed -n 's|^Files [^ ]*/L/\(.*\) and .* differ$|\1|p' | sort)
  }
  for kind in identical changed; do
    changed=0; [[ $kind == changed ]] && changed=1
    contents=$PEERS_DATA/folder-runs/contents-$kind
    dates=$PEERS_DATA/folder-runs/dates-$kind
    make_pair "$contents" --changed "$changed" --seed 11
    make_pair "$dates" --changed "$changed" --same-dates --seed 11
    peer_same_output "$(declare -f listed); RUN=\"$RUN\"; listed '$contents'" \
      "cd '$contents' && diff -rq L R | sed -n 's|^Files L/\(.*\) and .* differ$|\1|p' | sort" || exit 1
    peer_same_output "$(declare -f listed); RUN=\"$RUN\"; listed '$dates'" \
      "cd '$dates' && rsync -rn --itemize-changes L/ R/ | sed -n 's|^>f[^+ ]* ||p' | sort" || exit 1
    peer="cd '$contents' && diff -rq L R; true"
    peer_compare "folder run vs diff -rq, $kind (warm)" "$RUNS" "cd '$contents' && $RUN L R" "$peer"
    peer_compare "folder run, every item reported, vs diff -rq, $kind (warm)" "$RUNS" \
      "cd '$contents' && '$VINDLE' --cli L R" "$peer"
    peer_compare "folder run vs rsync -rn, $kind (warm)" "$RUNS" "cd '$dates' && $RUN L R" \
      "cd '$dates' && rsync -rn --itemize-changes L/ R/"
    if command -v vmtouch >/dev/null; then
      peer_compare "folder run vs diff -rq, $kind (cold)" "$RUNS" "cd '$contents' && $RUN L R" \
        "$peer" "vmtouch -q -e '$contents' >/dev/null 2>&1 || true"
      peer_compare "folder run vs rsync -rn, $kind (cold)" "$RUNS" "cd '$dates' && $RUN L R" \
        "cd '$dates' && rsync -rn --itemize-changes L/ R/" "vmtouch -q -e '$dates' >/dev/null 2>&1 || true"
    fi
  done
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

# Writing a merge result, start-up included: `vindle --cli ... --options-set mirror L R -o M`
# (the driver writes the settings file; its options set's two-way rules mimic the left)
# copies the whole left tree (100 x 10 folders of 100 files of 0-8 KiB, seeded) into an empty
# result, against `cp -a L M` and `rsync -a L/ M/`; every run starts from an absent M, and
# the program's result must equal the left (`diff -r`) first. Files and bytes per second of
# the medians follow each row. (An existing result item is kept by a copy without
# overwriting, so a result that differs from the left in some files is not a writing run.)
if [[ -x $VINDLE ]]; then
  writing=$PEERS_DATA/folder-writing
  [[ -d $writing/L ]] || { mkdir -p "$writing" && (cd "$writing" && /usr/bin/python3 "$GENERATOR" L R \
    --folders 100 --subfolders 10 --files 100 --max-size 8192 --changed 0 --seed 13 >/dev/null); }
  "$DRIVER" --mirror-settings "$writing/S" || exit 1
  mirror="'$VINDLE' --cli --app-settings-file '$writing/S' --app-settings-file-read-only --options-set mirror"
  (cd "$writing" && rm -rf M && bash -c "$mirror L R -o M" && diff -r L M >/dev/null) ||
    { echo "the written result differs from the left" >&2; exit 1; }
  files=$(find "$writing/L" -type f | wc -l)
  bytes=$(find "$writing/L" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  rates() {  # TITLE: the row, then the program's files and bytes per second
    local row; row=$(cat); echo "$row"
    awk -v f="$files" -v b="$bytes" '{ for (i = 1; i < NF; i++) if ($i == "library") t = $(i + 1) }
      END { if (t > 0) printf "  %s files/s, %.1f MiB/s\n", int(f / t), b / t / 1048576 }' <<<"$row"
  }
  peer_compare "folder writing into an empty result vs cp -a (warm)" "$RUNS" \
    "cd '$writing' && $mirror L R -o M" "cd '$writing' && cp -a L M" "rm -rf '$writing/M'" | rates
  peer_compare "folder writing into an empty result vs rsync -a (warm)" "$RUNS" \
    "cd '$writing' && $mirror L R -o M" "cd '$writing' && rsync -a L/ M/" "rm -rf '$writing/M'" | rates
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

# A generic copy, Mirror from the left onto the right, as a whole process (start-up
# included): `FoldersDriver --mirror [--content] L R` against `rsync -r --delete L/ R/` (sizes
# and dates decide; the right keeps the left's dates) and `rsync -r --delete -c L/ R/`
# (contents decide; the left dated a day back), onto an empty right and onto a right that
# differs in 1 % of its files (100 x 10 folders of 100 files of 0-8 KiB, seeded). Every run
# starts from the right's pristine twin; first the driver's changes must be the path set of
# rsync's dry run (tests/data/folderdocument/copy_path_sets.py) and leave `diff -r` silent.
if [[ -x $DRIVER ]]; then
  declare -F rates >/dev/null || rates() { cat; }
  SETS="/usr/bin/python3 $PEERS_ROOT/tests/data/folderdocument/copy_path_sets.py"
  for kind in dates contents; do
    copies=$PEERS_DATA/folder-copies-$kind
    dates=""; [[ $kind == dates ]] && dates=--same-dates
    [[ -d $copies/R.pristine ]] || { mkdir -p "$copies" && (cd "$copies" && rm -rf L R &&
      /usr/bin/python3 "$GENERATOR" L R --folders 100 --subfolders 10 --files 100 \
        --max-size 8192 --changed 1 $dates --seed 17 >/dev/null && cp -a R R.pristine); }
    content=""; checksum=""
    [[ $kind == contents ]] && { content=--content; checksum=-c; }
    for onto in empty changed; do
      back="cd '$copies' && rm -rf R && mkdir R"
      [[ $onto == changed ]] && back="cd '$copies' && rm -rf R && cp -a R.pristine R"
      bash -c "$back"
      want=$(cd "$copies" && $SETS snapshot R before.json &&
        rsync -r --delete $checksum -n -i L/ R/ | $SETS rsync)
      "$DRIVER" --mirror $content "$copies/L" "$copies/R" >/dev/null || exit 1
      got=$(cd "$copies" && $SETS changes before.json R)
      [[ $want == "$got" ]] || { echo "mirror ($kind, onto $onto) differs from rsync's plan" >&2; exit 1; }
      diff -r "$copies/L" "$copies/R" >/dev/null || { echo "mirror ($kind, onto $onto) left differences" >&2; exit 1; }
      files=$(find "$copies/L" -type f | wc -l)
      bytes=$(find "$copies/L" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
      peer_compare "mirror by $kind onto $onto right vs rsync -r --delete $checksum (warm)" "$RUNS" \
        "'$DRIVER' --mirror $content '$copies/L' '$copies/R'" \
        "rsync -r --delete $checksum '$copies/L/' '$copies/R/'" "$back" | rates
    done
  done
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

# The patch of a folder comparison, start-up included: `vindle --cli -u L R` on 100,000 text
# pairs (tests/data/folderdocument/make_text_pairs.py: 100 folders of 1,000 files of 20 lines,
# seeded) of which 1,000 differ by one line, against `diff -ruN L R`. First both patches,
# applied with `patch` to copies of L, must give R (`diff -r` silent). FOLDER_PATCH_FOLDERS
# and FOLDER_PATCH_FILES make smaller trees for a quick run.
if [[ -x $VINDLE ]]; then
  folders=${FOLDER_PATCH_FOLDERS:-100} per=${FOLDER_PATCH_FILES:-1000}
  patches=$PEERS_DATA/folder-patch-$folders-$per
  [[ -d $patches/R ]] || { mkdir -p "$patches" && (cd "$patches" && /usr/bin/python3 \
    "$PEERS_ROOT/tests/data/folderdocument/make_text_pairs.py" L R --folders "$folders" \
    --files "$per" --lines 20 --changed-every 100 --seed 19); }
  # Ours names absolute paths: as many steps as L's path has slashes, plus one.
  steps=$(( $(tr -cd / <<<"$patches/L" | wc -c) + 1 ))
  check() {  # NAME PATCH-COMMAND STEPS
    (cd "$patches" && bash -c "$2" > "$1.patch"; rm -rf "$1.C" && cp -r L "$1.C" &&
      (cd "$1.C" && patch -s -E -p"$3" < "../$1.patch") && diff -r "$1.C" R >/dev/null) ||
      { echo "the $1 patch does not turn L into R" >&2; exit 1; }
    rm -rf "$patches/$1.C"
  }
  check ours "'$VINDLE' --cli -u '$patches/L' '$patches/R'" "$steps"
  check gnu "diff -ruN L R" 1
  peer_compare "folder patch of $((folders * per)) pairs vs diff -ruN (warm)" "$RUNS" \
    "cd '$patches' && '$VINDLE' --cli -u '$patches/L' '$patches/R' > ours.patch" \
    "cd '$patches' && diff -ruN L R > gnu.patch; test \$? -le 1"

  # Applying `diff -ruN`'s patch in place to a fresh copy of L, start-up included: a
  # command-line script opens the comparison of the copy and R and imports the patch into
  # the left (one step dropped, removals allowed), against `patch -s -p1 -E` in another
  # copy. Both copies must equal R first; every run starts from a new copy.
  mkdir -p "$patches/home"
  cat >"$patches/apply.js" <<'END'
var p = Document.Parameters(); p.gui_type = 'diff2'; p.left.url = 'C'; p.right.url = 'R';
var d = Document(p), s = OptionsSet(), o = s['export'].unixpatch_import;
o['from.location'].url = 'gnu.patch'; o.source = 'left'; o.target = 'left'; o.preview = false;
o.path_steps_to_remove = 1; o.patching_may_remove = 'yes'; o.reject_remain_to_clipboard = false;
d.do_import('unixpatch', false, undefined, s);
END
  cat >"$patches/apply.sh" <<END
cd '$patches' && env -u DISPLAY HOME='$patches/home' XDG_CONFIG_HOME='$patches/home' '$VINDLE' \
  --cli --script-text "\$(cat apply.js)" >/dev/null 2>&1
END
  copies="cd '$patches' && rm -rf C G && cp -r L C && cp -r L G"
  bash -c "$copies" && bash "$patches/apply.sh" && diff -r "$patches/C" "$patches/R" >/dev/null &&
    (cd "$patches/G" && patch -s -p1 -E < ../gnu.patch) && diff -r "$patches/G" "$patches/R" >/dev/null ||
    { echo "the applied patches do not turn L into R" >&2; exit 1; }
  peer_compare "folder patch applied to a copy of L ($((folders * per)) pairs) vs patch -p1 (warm)" \
    "$RUNS" "bash '$patches/apply.sh'" "cd '$patches/G' && patch -s -p1 -E < ../gnu.patch" "$copies"
  rm -rf "$patches/C" "$patches/G"
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
