// The two passes of one resize, per row. Intermediate rows hold each
// channel value times 64 (kResizeIntermediateBits fractional bits).
#pragma once

#include <cstdint>

#include "kit/dsp/resize/resize_axis_filter.h"

inline constexpr int kResizeIntermediateBits = 6;

// One source row of `width` destination pixels through the horizontal
// filter, for 1, 3 or 4 channels.
void ResizeRowHorizontal(int channels, const std::uint8_t* src, const KitAxisFilter& filter, int width,
                         std::int16_t* out);

// One destination row of `count` values: the weighted sum of `taps`
// intermediate rows, rounded half up and saturated.
void ResizeRowVertical(const std::int16_t* const* rows, const std::int16_t* weights, int taps, std::ptrdiff_t count,
                       std::uint8_t* out);
