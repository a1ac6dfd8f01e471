#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and builds the first-frame
# host against the installed files, once through pkg-config and once through
# find_package, and once more with the project added by add_subdirectory.
# Each build plays a fixture and writes its first frame, which must match
# ffmpeg's decoding of that frame.
# Usage: tests/install/check_installed_host.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
movie=$build/fixtures/avi/mpeg1_mp2.avi
ffmpeg -hide_banner -loglevel error -i "$movie" -frames:v 1 "$work/reference.ppm"

# Both sides decode the same pictures and differ only in the rounding of the
# colour conversion (about 49 dB); another frame or channel order gives
# well under 30 dB.
min_psnr=40
check_frame() {
  local name=$1 host=$2 played=${3:-$movie}
  SDL_AUDIODRIVER=dummy "$host" "$played" "$work/$name.ppm"
  local psnr
  psnr=$(ffmpeg -hide_banner -i "$work/$name.ppm" -i "$work/reference.ppm" -lavfi psnr -f null - 2>&1 |
    sed -n 's/.*PSNR .*average:\([0-9.a-z]*\).*/\1/p')
  if ! awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= m) }'; then
    echo "install check ($name): first frame differs from ffmpeg's, PSNR '$psnr' dB < $min_psnr" >&2
    exit 1
  fi
  echo "install check ($name): first frame matches ffmpeg's, PSNR $psnr dB"
}

pc_file=$(find "$prefix" -name morvavid.pc)
export PKG_CONFIG_PATH=$(dirname "$pc_file")
read -ra pc_flags < <(pkg-config --cflags --libs morvavid)
c++ -std=c++17 -Wall -Wextra -pedantic -Werror "$root/examples/first-frame/first_frame.cpp" -o "$work/first-frame" \
  "${pc_flags[@]}" -Wl,-rpath,"$(pkg-config --variable=libdir morvavid)"
check_frame pkg-config "$work/first-frame"
# A path of letters beyond ASCII reaches the library as the same path.
mkdir -p "$work/fïlm été"
cp "$movie" "$work/fïlm été/évasion €.avi"
check_frame non-ascii-path "$work/first-frame" "$work/fïlm été/évasion €.avi"

cmake -S "$root/examples/first-frame" -B "$work/find_package" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/find_package" >/dev/null
check_frame find_package "$work/find_package/first-frame"

mkdir -p "$work/parent"
cat >"$work/parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES C CXX)
add_subdirectory("$root" morvavid)
add_subdirectory("$root/examples/first-frame" first-frame)
CMAKE
cmake -S "$work/parent" -B "$work/parent/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/parent/build" -j "$(nproc)" --target first-frame >/dev/null
check_frame add_subdirectory "$work/parent/build/first-frame/first-frame"
