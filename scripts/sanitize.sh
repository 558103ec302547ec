#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test (GUI tests under their private Xvfb as usual). Any sanitizer report fails the
# test that raised it. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VINDLE_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
jobs="${VINDLE_JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVINDLE_SANITIZE=address,undefined -DVINDLE_BUILD_BENCHMARKS=OFF
# Test discovery runs the test programs while building: the options hold there too.
ninja -C "$build" -j "$jobs"
ctest --test-dir "$build" --no-tests=error --output-on-failure -j "$jobs" "$@"
