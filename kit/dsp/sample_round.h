// The per-sample rounding rule shared by every float-to-integer sample
// conversion, scalar and vector alike.
#pragma once

#include <cmath>
#include <cstdint>

// Rounds to nearest with ties to even and limits to [low, high]. The first
// test is written so that a NaN lands on `low`, as the vector
// conversions' "integer indefinite" result does.
template <int32_t low, int32_t high>
inline int32_t KitRoundSaturate(float value) {
  if (!(value > static_cast<float>(low))) return low;
  if (value >= static_cast<float>(high)) return high;
  return static_cast<int32_t>(std::nearbyint(value));
}
