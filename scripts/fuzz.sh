#!/usr/bin/env bash
# Fuzzes the foundation's parsers: scripts/fuzz.sh [SECONDS [NAME...]]
# Installs clang and its libFuzzer runtime (for this script only), builds build-fuzz/ with
# clang and -DVINDLE_FUZZ=ON, then runs each target fuzz/<Name>Fuzz.cpp (or only the NAMEs
# given) for SECONDS (default 60) over a copy of its seeds tests/data/fuzz/<Name>/. Every
# crash, timeout or out-of-memory input found is copied into tests/data/fuzz/<Name>/ as
# regress-<hash>, where the replay test of the normal build then keeps it.
# FUZZ_PARALLEL (default 1) runs that many targets at once; FUZZ_BUILD_JOBS (default: every
# core) bounds the build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${VINDLE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
parallel="${FUZZ_PARALLEL:-1}"

bash "$root/scripts/install-deps.sh"
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if (( ${#missing[@]} )); then
  echo "fuzz: installing ${missing[*]}"
  sudo=()
  (( EUID == 0 )) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DVINDLE_FUZZ=ON -DVINDLE_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" --target vindle_fuzz_targets --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}"

names=("$@")
if (( ${#names[@]} == 0 )); then
  for source in "$root"/fuzz/*Fuzz.cpp; do
    name=$(basename "$source" .cpp)
    names+=("${name%Fuzz}")
  done
fi

# Runs one target; prints what it found.
fuzz_one() {
  local name=$1
  local work="$build/fuzz-runs/$name"
  local seeds="$root/tests/data/fuzz/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/corpus/"
  "$build/bin/${name}Fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || true
  local found=0
  for artifact in "$work/artifacts"/*; do
    [[ -f "$artifact" ]] || continue
    local hash
    hash=$(sha1sum "$artifact" | cut -c1-16)
    mkdir -p "$seeds"
    cp "$artifact" "$seeds/regress-$hash"
    echo "fuzz: $name: $(basename "$artifact" | cut -d- -f1) kept as tests/data/fuzz/$name/regress-$hash"
    found=1
  done
  if (( found )); then
    grep -m1 -E "^==[0-9]+==ERROR|runtime error|fuzz invariant broken|deadly signal|timeout" "$work/log" | sed "s/^/fuzz: $name:   /" || true
    echo "fuzz: $name: log in $work/log"
  else
    echo "fuzz: $name: nothing found in ${seconds}s ($(ls "$work/corpus" | wc -l) corpus inputs)"
  fi
}

running=0
for name in "${names[@]}"; do
  if [[ ! -x "$build/bin/${name}Fuzz" ]]; then
    echo "fuzz: no target ${name}Fuzz" >&2
    exit 2
  fi
  fuzz_one "$name" &
  running=$((running + 1))
  if (( running >= parallel )); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
