#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build
# and an AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DMORVA_SANITIZER=address -DMORVA_BUILD_BENCH=OFF

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== sanitizer build (address, undefined) =="
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300
echo "== normal build =="
ctest --test-dir build/normal -j "$jobs" --output-on-failure --timeout 300

echo "== fuzzing (clang, libFuzzer, address + undefined) =="
scripts/fuzz.sh 50
