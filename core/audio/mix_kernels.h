// The mixing kernels: for every sample type one pattern, instantiated for
// every pair of input and output speaker counts (1 to 9 each). Output j of a
// frame is the saturated sum over inputs i of term(src[i], weights[i x 9 + j]).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

inline constexpr int kMixMaxSpeakers = 9;
inline constexpr int kMixKernelCount = kMixMaxSpeakers * kMixMaxSpeakers;

// Q14 weights; each term is truncated toward zero on its own.
struct MixInt16 {
  using Sample = int16_t;
  using Weight = int32_t;
  using Sum = int32_t;
  static Weight Pack(double weight) { return static_cast<Weight>(weight * 16384.0); }
  static Sum Term(Sample s, Weight w) { return (s * w) / 16384; }
  static Sample Store(Sum sum) { return static_cast<Sample>(std::clamp<Sum>(sum, -32768, 32767)); }
};

// Q30 weights; each term is truncated toward zero on its own.
struct MixInt32 {
  using Sample = int32_t;
  using Weight = int64_t;
  using Sum = int64_t;
  static Weight Pack(double weight) { return static_cast<Weight>(weight * 1073741824.0); }
  static Sum Term(Sample s, Weight w) { return (static_cast<int64_t>(s) * w) / (int64_t{1} << 30); }
  static Sample Store(Sum sum) { return static_cast<Sample>(std::clamp<Sum>(sum, INT32_MIN, INT32_MAX)); }
};

// Products and sums in double; the clamp lets a NaN through.
struct MixFloat {
  using Sample = float;
  using Weight = float;
  using Sum = double;
  static Weight Pack(double weight) { return static_cast<Weight>(weight); }
  static Sum Term(Sample s, Weight w) { return static_cast<double>(s) * static_cast<double>(w); }
  static Sample Store(Sum sum) {
    if (sum < -1.0) return -1.0f;
    if (sum > 1.0) return 1.0f;
    return static_cast<Sample>(sum);
  }
};

template <class Type>
using MixKernel = void (*)(int frames, const typename Type::Sample* src, typename Type::Sample* dst,
                           const typename Type::Weight* weights);

// Entry (in - 1) + 9 x (out - 1) serves `in` inputs and `out` outputs.
template <class Type>
using MixKernelTable = std::array<MixKernel<Type>, kMixKernelCount>;

extern const MixKernelTable<MixInt16> MixKernelInt16;
extern const MixKernelTable<MixInt32> MixKernelInt32;
extern const MixKernelTable<MixFloat> MixKernelFloat;
