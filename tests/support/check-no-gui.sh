#!/usr/bin/env bash
# Fails unless the executable links wxWidgets base and no GUI library (GTK, X11, wx core).
set -euo pipefail
libs=$(ldd "$1")
grep -q 'libwx_baseu-' <<<"$libs" || { echo "no wxWidgets base library in $1"; exit 1; }
if grep -E 'libgtk|libgdk|libX11|libwx_gtk' <<<"$libs"; then
  echo "$1 links a GUI library"; exit 1
fi
echo "$1: wxWidgets base only"
