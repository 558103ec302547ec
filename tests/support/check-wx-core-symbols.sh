#!/usr/bin/env bash
# Fails when a headless archive references a symbol that wxWidgets core defines, or when
# the image library's archive references none (the check would then prove nothing).
#   check-wx-core-symbols.sh EXECUTABLE-ON-WX-CORE IMAGE-ARCHIVE HEADLESS-ARCHIVE...
set -euo pipefail
# awk reads the whole listing: leaving early would end ldd with SIGPIPE, which pipefail turns
# into a silent failure of the script.
core=$(ldd "$1" | awk '/libwx_gtk3u_core-3\.2/ && !found { print $3; found = 1 }')
[[ -n $core ]] || { echo "no wxWidgets core library in $1"; exit 1; }
defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
nm -D --defined-only "$core" | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }' | sort -u >"$defined"
core_refs() { nm -u "$1" 2>/dev/null | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' | sort -u | comm -12 - "$defined"; }
images=$2
shift 2
[[ -n $(core_refs "$images") ]] || { echo "$images references nothing of wx core"; exit 1; }
status=0
for archive in "$@"; do
  refs=$(core_refs "$archive")
  if [[ -n $refs ]]; then
    echo "$archive references wx core:"
    head -20 <<<"$refs" | c++filt
    status=1
  fi
done
(( status == 0 )) && echo "wx core only in $(basename "$images")"
exit $status
