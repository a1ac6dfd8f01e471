#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build
# and an AddressSanitizer + UndefinedBehaviorSanitizer build, and the
# threaded parts (player, sound, object base, library) under ThreadSanitizer,
# the AVI fuzz target for a bounded time, and a host built against the
# installed library. ctest's summary comes last.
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

# The thread-sanitizer build holds only the executables of the threaded parts.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_SANITIZER=thread \
  -DMORVA_BUILD_BENCH=OFF >/dev/null
mapfile -t tsan_tests < <(ninja -C build/tsan -t targets all |
  grep -oE '^tests/([a-z_]+/)*engine_(player|sound|base|library)[a-z_]*_tests:' | tr -d : | sort -u)
ninja -C build/tsan -j "$jobs" "${tsan_tests[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== installed library (pkg-config, find_package, add_subdirectory) =="
tests/install/check_installed_host.sh build/normal

echo "== fuzzing (clang, libFuzzer, address + undefined) =="
scripts/fuzz.sh 50

echo "== thread sanitizer build (${tsan_tests[*]##*/}) =="
for test in "${tsan_tests[@]}"; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 SDL_AUDIODRIVER=dummy "build/tsan/$test" --gtest_brief=1
done
echo "== sanitizer build (address, undefined) =="
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300
echo "== normal build =="
ctest --test-dir build/normal -j "$jobs" --output-on-failure --timeout 300
