// The layer III quantiser at the top of its range, as tests probe it: the
// step of a global gain, the encoder's rounding, and the largest line (to
// the power 3/4) that a product rounded before the sum keeps within the
// largest value.
#pragma once

#include <cmath>

#include "kit/media/layer3_granule.h"

inline constexpr float kLayer3TestRounding = 0.4054f;

// 2^(-3/16 (gain - 210)), the step the standards give a global gain.
inline float Layer3TestStep(int gain) { return static_cast<float>(std::exp2(-0.1875 * (gain - 210))); }

inline bool TwiceRoundedWithinBound(float powered, float step) {
  const float product = powered * step;
  return product + kLayer3TestRounding < static_cast<float>(kLayer3MaxValue + 1);
}

inline float LargestTwiceRoundedWithinBound(float step) {
  float powered = (static_cast<float>(kLayer3MaxValue + 1) - kLayer3TestRounding) / step;
  while (!TwiceRoundedWithinBound(powered, step)) powered = std::nextafter(powered, 0.0f);
  while (TwiceRoundedWithinBound(std::nextafter(powered, INFINITY), step)) powered = std::nextafter(powered, INFINITY);
  return powered;
}

// Whether rounding the product and sum once takes `powered` past the bound.
inline bool FusedPastBound(float powered, float step) {
  return std::fma(powered, step, kLayer3TestRounding) >= static_cast<float>(kLayer3MaxValue + 1);
}
