// An MPEG-1 P-picture (ISO/IEC 11172-2) that repeats the previous picture:
// one slice whose first and last macroblocks (one and the same in a picture
// of one macroblock) carry a zero motion vector and no coefficients, with
// every macroblock between them skipped.
#pragma once

#include "platform/win_types.h"

// Macroblocks of a picture: ceil(width / 16) x ceil(height / 16).
int MacroblockCount(int width, int height);

// Writes the picture header and the slice from the start of `out`. The
// result is the number of bytes written, or -1 when they would not fit in
// `capacity` or the picture has no macroblock.
int WriteSkippedPicture(int temporalReference, int macroblocks, BYTE* out, int capacity);
