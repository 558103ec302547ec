#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Extra
# arguments go to ctest (for example -R Comb). Fails when no test ran.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VINDLE_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"
ctest --test-dir "$build" --no-tests=error --output-on-failure -j "$(nproc)" "$@"
