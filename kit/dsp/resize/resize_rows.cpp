#include "kit/dsp/resize/resize_rows.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kHorizontalShift = kResizeWeightBits - kResizeIntermediateBits;
constexpr int kVerticalShift = kResizeWeightBits + kResizeIntermediateBits;

template <int Channels>
void FilterRow(const std::uint8_t* src, const KitAxisFilter& filter, int width, std::int16_t* out) {
  const std::int16_t* weights = filter.weights;
  for (int d = 0; d < width; ++d, weights += filter.taps, out += Channels) {
    const std::uint8_t* pixel = src + static_cast<std::ptrdiff_t>(filter.first[d]) * Channels;
    std::int32_t sums[Channels] = {};
    for (int k = 0; k < filter.taps; ++k, pixel += Channels) {
      for (int c = 0; c < Channels; ++c) sums[c] += weights[k] * pixel[c];
    }
    // Arithmetic shift: rounds half up for negative sums as well.
    for (int c = 0; c < Channels; ++c) {
      out[c] = static_cast<std::int16_t>((sums[c] + (1 << (kHorizontalShift - 1))) >> kHorizontalShift);
    }
  }
}

}  // namespace

void ResizeRowHorizontal(int channels, const std::uint8_t* src, const KitAxisFilter& filter, int width,
                         std::int16_t* out) {
  switch (channels) {
    case 1: FilterRow<1>(src, filter, width, out); break;
    case 3: FilterRow<3>(src, filter, width, out); break;
    default: FilterRow<4>(src, filter, width, out); break;
  }
}

void ResizeRowVertical(const std::int16_t* const* rows, const std::int16_t* weights, int taps, std::ptrdiff_t count,
                       std::uint8_t* out) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    std::int32_t sum = 0;
    for (int k = 0; k < taps; ++k) sum += weights[k] * rows[k][i];
    const std::int32_t value = (sum + (1 << (kVerticalShift - 1))) >> kVerticalShift;
    out[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
  }
}
