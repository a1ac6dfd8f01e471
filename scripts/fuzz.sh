#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build of their own and runs each for a
# bounded time over a seed corpus made from the AVI fixtures. Fails when the
# fuzzer finds a crash, a leak or a hang.
# Usage: scripts/fuzz.sh [seconds per target, default 50]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-50}
dir=build/fuzz
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVA_SANITIZER=address -DMORVA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" -j "$jobs" --target avi_demuxer_fuzz morva_avi_fixtures write_hostile_seeds

# Seeds: every fixture behind a steering byte, once read plain and once
# enciphered by the target (top bit of that byte), and the tests' hostile
# movies, made from the fixtures.
corpus="$dir/corpus/avi_demuxer"
mkdir -p "$corpus"
for f in "$dir"/fixtures/avi/*.avi; do
  name=$(basename "$f" .avi)
  { printf '\x5a'; cat "$f"; } >"$corpus/$name"
  { printf '\xda'; cat "$f"; } >"$corpus/$name.enciphered"
done
"$dir/fuzz/write_hostile_seeds" "$corpus"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
artifacts="$dir/artifacts/"
mkdir -p "$artifacts"
echo "== fuzzing avi_demuxer for ${seconds}s =="
"$dir/fuzz/avi_demuxer_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"
