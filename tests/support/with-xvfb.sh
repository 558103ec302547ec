#!/bin/sh
# Runs a command under a private Xvfb that picks its own free display (-displayfd), so that
# parallel test runs never race for one display number as `xvfb-run -a` can. The server
# is stopped when the command ends, and the command's status is returned.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/vindle-xvfb.XXXXXX") || exit 70
mkfifo "$dir/ready" || { rm -rf "$dir"; exit 70; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/ready" >"$dir/log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap 'stop; exit 143' TERM
trap 'stop; exit 130' INT
read -r display <"$dir/ready"
if [ -z "${display:-}" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  stop
  exit 70
fi
DISPLAY=":$display" "$@" &
child=$!
trap 'kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; stop; exit 143' TERM
trap 'kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; stop; exit 130' INT
wait "$child"
status=$?
stop
exit "$status"
