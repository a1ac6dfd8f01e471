// The picture block every video wrapper writes and frame delivery reads: one
// YV12 picture, Y (height rows at the luma pitch p), then V, then U
// ((height + 1)/2 rows each at p/2), without gaps. A picture of odd width or
// height keeps its last chroma column and row, as both decoders hold them.
#pragma once

#include "platform/win_types.h"

struct PictureBlockPlanes {
  BYTE* y = nullptr;
  BYTE* v = nullptr;
  BYTE* u = nullptr;
  int lumaPitch = 0;
  int chromaPitch = 0;  // half the luma pitch
};

// The planes of a block of `bytes` bytes at `data` holding a picture of
// width x height; false unless the block is exactly such a picture whose
// rows hold the picture's samples, so that reading the planes stays inside
// the block.
bool FindPictureBlockPlanes(BYTE* data, int bytes, int width, int height, PictureBlockPlanes* planes);
