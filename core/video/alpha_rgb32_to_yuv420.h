// Turns a bottom-up picture of 32-bit pixels (blue, green, red,
// transparency) into a transparency plane, a Y plane and 2x2-subsampled U
// and V planes, top row first, with the studio-range BT.601 equations.
#pragma once

#include "platform/win_types.h"

// Walks width / 2 x height / 2 blocks of 2x2 pixels; source rows are
// 4 x width bytes without gap. T and Y rows lie `pitch` bytes apart, U and V
// rows pitch / 2. Checks neither addresses nor sizes.
void ConvertRgb32ToYuv420Alpha(const BYTE* pixels, int height, BYTE* dstT, BYTE* dstY, BYTE* dstU, BYTE* dstV,
                               int width, int pitch);
