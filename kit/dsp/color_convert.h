// The kit's colour-space conversions between three-plane YCbCr 4:2:0 and
// packed RGB, ITU-R BT.601 studio range (Y 16-235, Cb and Cr 16-240),
// pixel bytes blue first. Strides are in bytes and may be negative, so a
// caller flips a picture by passing its last row and a negated stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/dsp/dispatch.h"

enum class KitRgbFormat { Rgb555, Rgb565, Rgb24, Rgb32 };

int KitRgbBytesPerPixel(KitRgbFormat format);

template <class Byte>
struct KitPlanes420 {
  Byte* plane[3];  // Y, Cb, Cr
  ptrdiff_t stride[3];
};

// Where an odd last column or row of a 4:2:0 picture finds its chroma.
enum class KitOddChroma {
  // The block beside it: the chroma planes need only width/2 x height/2
  // samples.
  kBesideBlock,
  // Its own sample: the planes hold (width + 1)/2 x (height + 1)/2 samples,
  // as decoders lay out a picture of odd size.
  kOwnSample,
};

// Every pixel of width x height; each chroma sample serves its 2x2 block, and
// an odd last column or row takes its chroma as `oddChroma` says. With the
// block beside it, pictures narrower or shorter than 2 pixels have no chroma
// and are left as they are. RGB32 pixels get 255 in their fourth byte; 5- and
// 6-bit components keep the top bits of the 8-bit ones.
void KitYuv420ToRgb(const KitPlanes420<const uint8_t>& src, uint8_t* dst, ptrdiff_t dstStride, int width, int height,
                    KitRgbFormat format, KitOddChroma oddChroma = KitOddChroma::kBesideBlock);

// Y for every pixel, Cb and Cr for each whole 2x2 block (width/2 x height/2)
// and, with kOwnSample, for the blocks of an odd last column and row too,
// from the pixels those blocks have; 5- and 6-bit components are widened by
// shifting left.
void KitRgbToYuv420(const uint8_t* src, ptrdiff_t srcStride, const KitPlanes420<uint8_t>& dst, int width, int height,
                    KitRgbFormat format, KitOddChroma oddChroma = KitOddChroma::kBesideBlock);

// Picks the row kernels for `level` (the caller caps it at what the
// processor runs); the scalar ones are in place until the first call.
void KitSelectColorKernels(KitCpuLevel level);
