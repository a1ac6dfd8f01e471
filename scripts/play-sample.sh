#!/usr/bin/env bash
# Installs what is missing, builds, makes a sample movie with ffmpeg (MPEG-1
# video and MPEG layer II audio in AVI, a few seconds) and plays it with the
# example host, headless unless a display is available.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/normal
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morva-play

sample="$build/sample/sample.avi"
if [ ! -s "$sample" ]; then
  mkdir -p "$(dirname "$sample")"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i testsrc=size=320x240:rate=25:duration=4 \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 \
    -c:v mpeg1video -vtag MPG1 -q:v 4 -c:a mp2 -ac 2 -b:a 192k "$sample"
fi

# Without a sound device SDL plays into its dummy driver, in real time.
if [ -z "${SDL_AUDIODRIVER:-}" ] && ! { [ -e /dev/snd ] || [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; }; then
  export SDL_AUDIODRIVER=dummy
fi
exec "$build/examples/morva-play/morva-play" "$@" "$sample"
