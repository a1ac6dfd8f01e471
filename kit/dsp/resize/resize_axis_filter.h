// The weights that map one axis of the source onto one axis of the
// destination: destination coordinate d reads source pixels first[d] to
// first[d] + taps - 1, all inside the source, with taps 14-bit weights that
// sum to exactly 1 << kResizeWeightBits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/dsp/resize/resize.h"

inline constexpr int kResizeWeightBits = 14;

struct KitAxisFilter {
  int taps;
  std::int32_t* first;     // one per destination coordinate
  std::int16_t* weights;   // taps per destination coordinate
};

// Taps per destination coordinate for one axis; 0 for a refused combination
// (super-sampling that would enlarge).
int ResizeAxisTaps(KitInterpolation interpolation, int srcLength, int dstLength);

// Fills `filter` (taps, and first and weights with room for dstLength
// coordinates) for one axis.
void BuildAxisFilter(KitInterpolation interpolation, int srcLength, int dstLength, KitAxisFilter& filter);
