#!/usr/bin/env bash
# Installs what is missing, builds, and plays a movie with the example host,
# headless unless a display is available.
# Usage: scripts/play-sample.sh [morva-play options] [FILE]
# Without FILE it makes a sample movie with ffmpeg (MPEG-1 video and MPEG
# layer II audio in AVI, a few seconds) and plays that.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"

build=$root/build/normal
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morva-play

# The last argument is the movie unless it is an option or an option's value.
args=("$@")
count=${#args[@]}
movie=
if ((count > 0)) && [[ ${args[count - 1]} != -* ]] &&
  { ((count == 1)) || [[ ${args[count - 2]} != --every && ${args[count - 2]} != --dump-frames ]]; }; then
  movie=${args[count - 1]}
  unset 'args[count - 1]'
fi

if [ -z "$movie" ]; then
  movie="$build/sample/sample.avi"
  if [ ! -s "$movie" ]; then
    mkdir -p "$(dirname "$movie")"
    ffmpeg -hide_banner -loglevel error -y \
      -f lavfi -i testsrc=size=320x240:rate=25:duration=4 \
      -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 \
      -c:v mpeg1video -vtag MPG1 -q:v 4 -c:a mp2 -ac 2 -b:a 192k "$movie"
  fi
fi

# Without a sound device SDL plays into its dummy driver, in real time.
if [ -z "${SDL_AUDIODRIVER:-}" ] && ! { [ -e /dev/snd ] || [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; }; then
  export SDL_AUDIODRIVER=dummy
fi
exec "$build/examples/morva-play/morva-play" "${args[@]}" "$movie"
