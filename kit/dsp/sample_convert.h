// Vector conversions between float samples and 16- or 32-bit integer
// samples with a power-of-two scale, rounding to nearest (ties to even) and
// saturating. A NaN converts to the most negative integer.
#pragma once

#include <cstddef>
#include <cstdint>

// dst = saturate(round(src x 2^15))
void KitConvertFloatToS16(const float* src, int16_t* dst, std::size_t count);
// dst = saturate(round(src x 2^31))
void KitConvertFloatToS32(const float* src, int32_t* dst, std::size_t count);
// dst = src x 2^-15
void KitConvertS16ToFloat(const int16_t* src, float* dst, std::size_t count);
// dst = float(src) x 2^-31
void KitConvertS32ToFloat(const int32_t* src, float* dst, std::size_t count);
