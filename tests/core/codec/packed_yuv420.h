// A decoded YV12 picture as ffmpeg writes raw yuv420p, for comparing
// pictures byte for byte.
#pragma once

#include <cstddef>

#include "core/codec/decoder_records.h"
#include "tests/core/codec/codec_fixtures.h"

// Y, U, V one after the other, without the pitches' padding.
inline Bytes PackedYuv420(const VideoFrameDesc& frame) {
  Bytes picture;
  for (const int plane : {0, 2, 1}) {
    for (int y = 0; y < frame.height[plane]; ++y) {
      const BYTE* row = frame.plane[plane] + static_cast<std::ptrdiff_t>(y) * frame.pitch[plane];
      picture.insert(picture.end(), row, row + frame.width[plane]);
    }
  }
  return picture;
}
