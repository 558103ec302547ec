#!/usr/bin/env bash
# Installs what is missing, builds, and starts vindle with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VINDLE_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"
if [[ -x "$build/bin/vindle" ]]; then
  exec "$build/bin/vindle" "$@"
fi
echo "vindle is not built yet; programs built in $build/bin:"
find "$build/bin" -maxdepth 1 -type f -executable -printf '  %f\n' | sort
