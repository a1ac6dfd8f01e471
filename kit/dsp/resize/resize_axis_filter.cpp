#include "kit/dsp/resize/resize_axis_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxKernelTaps = 6;
constexpr std::int64_t kWeightOne = std::int64_t{1} << kResizeWeightBits;

int KernelTaps(KitInterpolation interpolation) {
  switch (interpolation) {
    case KitInterpolation::Nearest: return 1;
    case KitInterpolation::Linear: return 2;
    case KitInterpolation::Cubic: return 4;
    case KitInterpolation::Lanczos: return kMaxKernelTaps;
    case KitInterpolation::Super: break;
  }
  return 0;
}

double Sinc(double t) {
  if (t == 0.0) return 1.0;
  const double x = std::numbers::pi * t;
  return std::sin(x) / x;
}

// Weight of the source pixel at distance t from the sampling position.
double KernelWeight(KitInterpolation interpolation, double t) {
  const double a = std::fabs(t);
  switch (interpolation) {
    case KitInterpolation::Linear: return a < 1.0 ? 1.0 - a : 0.0;
    case KitInterpolation::Cubic:  // B-spline: the B = 1, C = 0 member of the B/C family
      if (a < 1.0) return (4.0 - 6.0 * a * a + 3.0 * a * a * a) / 6.0;
      if (a < 2.0) return (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0;
      return 0.0;
    case KitInterpolation::Lanczos: return a < 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
    case KitInterpolation::Nearest:
    case KitInterpolation::Super: break;
  }
  return 0.0;
}

// Quantises weights that sum to `total` so that their fixed-point values sum
// to exactly kWeightOne: each weight is the difference of two rounded
// running sums, so no rounding error accumulates.
void QuantiseWeights(const double* weights, int taps, double total, std::int16_t* out) {
  double running = 0.0;
  std::int64_t previous = 0;
  for (int k = 0; k < taps; ++k) {
    running += weights[k];
    const std::int64_t rounded =
        k == taps - 1 ? kWeightOne : std::llround(running / total * static_cast<double>(kWeightOne));
    out[k] = static_cast<std::int16_t>(rounded - previous);
    previous = rounded;
  }
}

// Kernel filters: taps centred on the sampling position; taps beyond an edge
// are folded onto the edge pixel, and the window is moved inside the source.
void BuildKernelAxis(KitInterpolation interpolation, int srcLength, int dstLength, KitAxisFilter& filter) {
  const int kernelTaps = KernelTaps(interpolation);
  const double scale = static_cast<double>(srcLength) / dstLength;
  for (int d = 0; d < dstLength; ++d) {
    const double position = (d + 0.5) * scale - 0.5;
    const int rawFirst = interpolation == KitInterpolation::Nearest
                             ? static_cast<int>(std::floor(position + 0.5))
                             : static_cast<int>(std::floor(position)) - kernelTaps / 2 + 1;
    const int start = std::min(std::max(rawFirst, 0), srcLength - filter.taps);
    std::array<double, kMaxKernelTaps> folded{};
    double total = 0.0;
    for (int k = 0; k < kernelTaps; ++k) {
      const int index = std::clamp(rawFirst + k, 0, srcLength - 1);
      const double weight =
          interpolation == KitInterpolation::Nearest ? 1.0 : KernelWeight(interpolation, position - (rawFirst + k));
      folded[index - start] += weight;
      total += weight;
    }
    filter.first[d] = start;
    QuantiseWeights(folded.data(), filter.taps, total, filter.weights + static_cast<std::ptrdiff_t>(d) * filter.taps);
  }
}

// Super-sampling: destination pixel d covers the source interval
// [d * src / dst, (d + 1) * src / dst); each source pixel weighs the part of
// it that lies inside, computed exactly in integers.
void BuildSuperAxis(int srcLength, int dstLength, KitAxisFilter& filter) {
  const std::int64_t src = srcLength;
  const std::int64_t dst = dstLength;
  for (int d = 0; d < dstLength; ++d) {
    const std::int64_t start = d * src / dst;
    const int first = static_cast<int>(std::min(start, src - filter.taps));
    std::int16_t* weights = filter.weights + static_cast<std::ptrdiff_t>(d) * filter.taps;
    std::int64_t previous = 0;
    for (int k = 0; k < filter.taps; ++k) {
      // Covered part of pixels first .. first + k, in units of src * dst.
      const std::int64_t covered = std::clamp((first + k + 1) * dst - d * src, std::int64_t{0}, src);
      const std::int64_t rounded = (covered * kWeightOne + src / 2) / src;
      weights[k] = static_cast<std::int16_t>(rounded - previous);
      previous = rounded;
    }
    filter.first[d] = first;
  }
}

}  // namespace

int ResizeAxisTaps(KitInterpolation interpolation, int srcLength, int dstLength) {
  if (interpolation != KitInterpolation::Super) return std::min(KernelTaps(interpolation), srcLength);
  if (dstLength > srcLength) return 0;
  // A box of src / dst pixels touches at most ceil(src / dst) + 1 of them.
  const std::int64_t span = (static_cast<std::int64_t>(srcLength) + dstLength - 1) / dstLength + 1;
  return static_cast<int>(std::min<std::int64_t>(span, srcLength));
}

void BuildAxisFilter(KitInterpolation interpolation, int srcLength, int dstLength, KitAxisFilter& filter) {
  filter.taps = ResizeAxisTaps(interpolation, srcLength, dstLength);
  if (interpolation == KitInterpolation::Super) {
    BuildSuperAxis(srcLength, dstLength, filter);
  } else {
    BuildKernelAxis(interpolation, srcLength, dstLength, filter);
  }
}
