#!/usr/bin/env bash
# Fails when a source of the program calls the toolkit's message box or message dialog
# instead of the program's own (fnMessageBox, NQMessageDialog).
set -euo pipefail
root=$1
dirs=()
for d in Zub pallwick extractor sdk finder; do
  [[ -d "$root/$d" ]] && dirs+=("$root/$d")
done
if grep -rnE '\bwxMessageBox[[:space:]]*\(|\bwxMessageDialog\b|\bwxGenericMessageDialog\b' \
     --include='*.cpp' --include='*.h' --include='*.mm' "${dirs[@]}"; then
  echo "the toolkit's message box is used above: call fnMessageBox or NQMessageDialog"
  exit 1
fi
echo "no toolkit message box in the program's sources"
