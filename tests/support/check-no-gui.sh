#!/usr/bin/env bash
# Fails unless the executable links wxWidgets base and no GUI library (GTK, X11, wx core).
#   check-no-gui.sh EXECUTABLE
#   check-no-gui.sh --image-library EXECUTABLE
# With --image-library wx core (the image library's) is allowed too, with the libraries it
# links itself, and no other wxWidgets GUI library.
set -euo pipefail
mode=strict
if [[ $1 == --image-library ]]; then
  mode=images
  shift
fi
libs=$(ldd "$1")
grep -q 'libwx_baseu-' <<<"$libs" || { echo "no wxWidgets base library in $1"; exit 1; }
if [[ $mode == images ]]; then
  # wx core may be linked (the linker drops it while nothing uses the image library), and
  # what it brings along (GTK, GDK, X11 and their kin); nothing else is allowed.
  core=$(awk '/libwx_gtk3u_core-3\.2/ { print $3; exit }' <<<"$libs")
  if [[ -n $core ]]; then
    allowed=$(ldd "$core" | awk '{ print $1 }')
    libs=$(grep -v -F -w -f <(printf '%s\n' "$allowed" libwx_gtk3u_core-3.2.so.0) <<<"$libs" || true)
  fi
fi
if grep -E 'libgtk|libgdk|libX11|libwx_gtk' <<<"$libs"; then
  echo "$1 links a GUI library"; exit 1
fi
if [[ $mode == images ]]; then
  echo "$1: wxWidgets base, and no GUI library but wx core (the image library's)"
else
  echo "$1: wxWidgets base only"
fi
