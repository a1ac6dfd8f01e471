// Time arithmetic on values from files and hosts: results that would leave
// the range of a signed 64-bit value stop at its ends instead.
#pragma once

#include <climits>

#include "platform/win_types.h"

// Truncated toward zero; NaN gives 0.
inline LONGLONG SaturateToInt64(double value) {
  if (!(value > static_cast<double>(LLONG_MIN))) return value != value ? 0 : LLONG_MIN;
  if (value >= static_cast<double>(LLONG_MAX)) return LLONG_MAX;
  return static_cast<LONGLONG>(value);
}

inline LONGLONG SaturatingSum(LONGLONG a, LONGLONG b) {
  LONGLONG sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? LLONG_MAX : LLONG_MIN;
}

inline LONGLONG SaturatingDifference(LONGLONG a, LONGLONG b) {
  LONGLONG difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? LLONG_MAX : LLONG_MIN;
}
