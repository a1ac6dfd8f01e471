// The scalar reference of every colour row kernel.
#include <algorithm>

#include "kit/dsp/color_fixed_point.h"
#include "kit/dsp/color_rows.h"

using namespace kit_color;

namespace {

uint8_t ClampQ6(int value) { return static_cast<uint8_t>(std::clamp(value >> 6, 0, 255)); }

void YuvToArgbPixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* argb) {
  const int yTerm = static_cast<int>((static_cast<uint32_t>(y) * 257u * kYMul) >> 16) - kYBias;
  const int du = u - 128;
  const int dv = v - 128;
  argb[0] = ClampQ6(yTerm + kUToB * du);
  argb[1] = ClampQ6(yTerm - kUToG * du - kVToG * dv);
  argb[2] = ClampQ6(yTerm + kVToR * dv);
  argb[3] = 255;
}

int BlockSum(const uint8_t* top, const uint8_t* bottom, int channel) {
  return top[channel] + top[4 + channel] + bottom[channel] + bottom[4 + channel];
}

uint8_t Chroma(int sum) { return static_cast<uint8_t>(128 + ((sum + kChromaRound) >> kChromaShift)); }

}  // namespace

void YuvToArgbRow_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width) {
  for (int x = 0; x < width; ++x) YuvToArgbPixel(y[x], u[x / 2], v[x / 2], argb + 4 * x);
}

void ArgbToYRow_C(const uint8_t* argb, uint8_t* y, int width) {
  for (int x = 0; x < width; ++x) {
    const uint8_t* p = argb + 4 * x;
    y[x] = static_cast<uint8_t>(((kRToY * p[2] + kGToY * p[1] + kBToY * p[0] + 128) >> 8) + 16);
  }
}

void ArgbToUvRow_C(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width) {
  for (int j = 0; j < width / 2; ++j) {
    const uint8_t* t = top + 8 * j;
    const uint8_t* b = bottom + 8 * j;
    const int sb = BlockSum(t, b, 0);
    const int sg = BlockSum(t, b, 1);
    const int sr = BlockSum(t, b, 2);
    u[j] = Chroma(kBToU * sb - kGToU * sg - kRToU * sr);
    v[j] = Chroma(kRToV * sr - kGToV * sg - kBToV * sb);
  }
}

namespace {

template <int kRedShift, int kGreenBits>
void ArgbToRgb16Row(const uint8_t* argb, uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x) {
    const uint8_t* p = argb + 4 * x;
    const unsigned word = (static_cast<unsigned>(p[2] >> 3) << kRedShift) |
                          (static_cast<unsigned>(p[1] >> (8 - kGreenBits)) << 5) | (p[0] >> 3);
    dst[2 * x] = static_cast<uint8_t>(word);
    dst[2 * x + 1] = static_cast<uint8_t>(word >> 8);
  }
}

template <int kRedShift, int kGreenBits>
void Rgb16ToArgbRow(const uint8_t* src, uint8_t* argb, int width) {
  for (int x = 0; x < width; ++x) {
    const unsigned word = src[2 * x] | (static_cast<unsigned>(src[2 * x + 1]) << 8);
    uint8_t* p = argb + 4 * x;
    p[0] = static_cast<uint8_t>((word & 0x1F) << 3);
    p[1] = static_cast<uint8_t>(((word >> 5) & ((1u << kGreenBits) - 1)) << (8 - kGreenBits));
    p[2] = static_cast<uint8_t>(((word >> kRedShift) & 0x1F) << 3);
    p[3] = 255;
  }
}

}  // namespace

void ArgbToRgb555Row_C(const uint8_t* argb, uint8_t* dst, int width) { ArgbToRgb16Row<10, 5>(argb, dst, width); }
void ArgbToRgb565Row_C(const uint8_t* argb, uint8_t* dst, int width) { ArgbToRgb16Row<11, 6>(argb, dst, width); }
void Rgb555ToArgbRow_C(const uint8_t* src, uint8_t* argb, int width) { Rgb16ToArgbRow<10, 5>(src, argb, width); }
void Rgb565ToArgbRow_C(const uint8_t* src, uint8_t* argb, int width) { Rgb16ToArgbRow<11, 6>(src, argb, width); }

void ArgbToRgb24Row_C(const uint8_t* argb, uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x) std::copy_n(argb + 4 * x, 3, dst + 3 * x);
}

void Rgb24ToArgbRow_C(const uint8_t* src, uint8_t* argb, int width) {
  for (int x = 0; x < width; ++x) {
    std::copy_n(src + 3 * x, 3, argb + 4 * x);
    argb[4 * x + 3] = 255;
  }
}
