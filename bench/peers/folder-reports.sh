#!/usr/bin/env bash
# The folder report with its sub-reports, start-up included: `vindle --cli -X xml -O r.xml L R`
# on 1,000 text pairs that each differ by one line (tests/data/folderdocument/
# make_text_pairs.py: 10 folders of 100 files of 200 lines, seeded), which writes the report
# and one XML sub-report per pair into r_files, against `diff -ru L R` writing the same
# differences as one unified text. Both must name the same differing files first. Then the
# report alone (no pair differs in content) on 10,000 and 100,000 items, whose times must
# keep the items' ratio. Prints the load average beside the figures.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

VINDLE=$PEERS_BIN/vindle
RUNS=${RUNS:-5}
PAIRS=$PEERS_DATA/folder-reports/text-pairs
[[ -d $PAIRS/R ]] || { mkdir -p "$PAIRS" && (cd "$PAIRS" && /usr/bin/python3 \
  "$PEERS_ROOT/tests/data/folderdocument/make_text_pairs.py" L R --folders 10 --files 100 --lines 200); }
export HOME=$PEERS_DATA/folder-reports/home
mkdir -p "$HOME"

run="cd '$PAIRS' && rm -rf out && '$VINDLE' --cli -X xml -O out/r.xml L R"
bash -c "$run" >/dev/null 2>&1
peer_same_output \
  "xmllint --xpath '//details//item[@sub-report]/left/@path' '$PAIRS/out/r.xml' | wc -l" \
  "cd '$PAIRS' && diff -ru L R | grep -c '^diff -ru'" || exit 1

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
peer_compare "folder report with 1,000 XML sub-reports vs diff -ru (warm)" "$RUNS" "$run" \
  "cd '$PAIRS' && diff -ru L R > diff.txt; test \$? -le 1"

GENERATOR=$PEERS_ROOT/tests/data/folderdocument/make_folder_trees.py
for files in 10 100; do
  trees=$PEERS_DATA/folder-reports/items-$files
  [[ -d $trees/R ]] || { mkdir -p "$trees" && (cd "$trees" && /usr/bin/python3 "$GENERATOR" L R \
    --folders 100 --subfolders 10 --files "$files" --same-dates --seed 11 >/dev/null); }
  peer_compare "folder report of $((files * 1000)) items vs diff -rq (warm)" "$RUNS" \
    "cd '$trees' && rm -rf out && '$VINDLE' --cli -X xml -O out/r.xml L R" "cd '$trees' && diff -rq L R; true"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
