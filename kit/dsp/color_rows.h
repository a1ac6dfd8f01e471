// Row kernels of the colour-space conversions: a scalar reference and the
// SIMD versions of the same arithmetic (color_fixed_point.h). Pixels of the
// working format are 32-bit, bytes blue, green, red, 255.
#pragma once

#include <cstdint>

// width pixels from width Y samples and (width + 1) / 2 U and V samples.
using YuvToArgbRowFn = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width);
// Two rows of width pixels that share their U and V samples.
using YuvToArgbRowPairFn = void (*)(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                    uint8_t* argb0, uint8_t* argb1, int width);
// width Y samples from width pixels.
using ArgbToYRowFn = void (*)(const uint8_t* argb, uint8_t* y, int width);
// width / 2 U and V samples from the 2x2 blocks of two rows of pixels.
using ArgbToUvRowFn = void (*)(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width);
// Between a packed RGB row and the working format.
using RgbRowFn = void (*)(const uint8_t* src, uint8_t* dst, int width);

void YuvToArgbRow_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width);
void ArgbToYRow_C(const uint8_t* argb, uint8_t* y, int width);
void ArgbToUvRow_C(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width);

void ArgbToRgb555Row_C(const uint8_t* argb, uint8_t* dst, int width);
void ArgbToRgb565Row_C(const uint8_t* argb, uint8_t* dst, int width);
void ArgbToRgb24Row_C(const uint8_t* argb, uint8_t* dst, int width);
void Rgb555ToArgbRow_C(const uint8_t* src, uint8_t* argb, int width);
void Rgb565ToArgbRow_C(const uint8_t* src, uint8_t* argb, int width);
void Rgb24ToArgbRow_C(const uint8_t* src, uint8_t* argb, int width);

// The SIMD kernels take whole steps only (width a multiple of the step);
// color_row_any.h wraps them for any width.
inline constexpr int kSse2YuvStep = 16;
inline constexpr int kSse2ArgbStep = 16;
void YuvToArgbRow_SSE2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width);
void ArgbToYRow_SSE2(const uint8_t* argb, uint8_t* y, int width);
void ArgbToUvRow_SSE2(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width);

inline constexpr int kAvx2YuvStep = 32;
inline constexpr int kAvx2ArgbStep = 32;
void YuvToArgbRow_AVX2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width);
// Each chroma term is worked out once for both rows.
void YuvToArgbRowPair_AVX2(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* argb0,
                           uint8_t* argb1, int width);
void ArgbToYRow_AVX2(const uint8_t* argb, uint8_t* y, int width);
void ArgbToUvRow_AVX2(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width);
