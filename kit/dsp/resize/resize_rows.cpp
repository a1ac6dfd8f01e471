#include "kit/dsp/resize/resize_rows.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kHorizontalShift = kResizeWeightBits - kResizeIntermediateBits;
constexpr int kVerticalShift = kResizeWeightBits + kResizeIntermediateBits;

// FixedTaps 0 reads the tap count from the filter; the common counts get
// their own copies so that the tap loop unrolls.
template <int Channels, int FixedTaps>
void FilterRow(const std::uint8_t* src, const KitAxisFilter& filter, int width, std::int16_t* out) {
  const int taps = FixedTaps != 0 ? FixedTaps : filter.taps;
  const std::int16_t* weights = filter.weights;
  for (int d = 0; d < width; ++d, weights += taps, out += Channels) {
    const std::uint8_t* pixel = src + static_cast<std::ptrdiff_t>(filter.first[d]) * Channels;
    std::int32_t sums[Channels] = {};
    for (int k = 0; k < taps; ++k, pixel += Channels) {
      for (int c = 0; c < Channels; ++c) sums[c] += weights[k] * pixel[c];
    }
    // Arithmetic shift: rounds half up for negative sums as well.
    for (int c = 0; c < Channels; ++c) {
      out[c] = static_cast<std::int16_t>((sums[c] + (1 << (kHorizontalShift - 1))) >> kHorizontalShift);
    }
  }
}

template <int Channels>
void FilterRowForTaps(const std::uint8_t* src, const KitAxisFilter& filter, int width, std::int16_t* out) {
  switch (filter.taps) {
    case 2: FilterRow<Channels, 2>(src, filter, width, out); break;
    case 4: FilterRow<Channels, 4>(src, filter, width, out); break;
    case 6: FilterRow<Channels, 6>(src, filter, width, out); break;
    default: FilterRow<Channels, 0>(src, filter, width, out); break;
  }
}

}  // namespace

void ResizeRowHorizontal(int channels, const std::uint8_t* src, const KitAxisFilter& filter, int width,
                         std::int16_t* out) {
  switch (channels) {
    case 1: FilterRowForTaps<1>(src, filter, width, out); break;
    case 3: FilterRowForTaps<3>(src, filter, width, out); break;
    default: FilterRowForTaps<4>(src, filter, width, out); break;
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
