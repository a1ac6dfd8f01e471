// Wraps a SIMD row kernel that works in whole steps so that it takes any
// width: the whole steps run in place, the ragged end runs once more on a
// zero-padded copy and only its real part is copied out.
#pragma once

#include <cstring>

#include "kit/dsp/color_rows.h"

template <YuvToArgbRowFn kKernel, int kStep>
void YuvToArgbRowAny(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width) {
  const int whole = width & ~(kStep - 1);
  if (whole > 0) kKernel(y, u, v, argb, whole);
  const int rest = width - whole;
  if (rest == 0) return;
  alignas(32) uint8_t yTail[kStep] = {};
  alignas(32) uint8_t uTail[kStep / 2] = {};
  alignas(32) uint8_t vTail[kStep / 2] = {};
  alignas(32) uint8_t out[4 * kStep];
  std::memcpy(yTail, y + whole, rest);
  std::memcpy(uTail, u + whole / 2, (rest + 1) / 2);
  std::memcpy(vTail, v + whole / 2, (rest + 1) / 2);
  kKernel(yTail, uTail, vTail, out, kStep);
  std::memcpy(argb + 4 * whole, out, 4 * rest);
}

// Two rows: the whole steps through the pair kernel, the ragged end of each
// row through a row function that takes any width.
template <YuvToArgbRowPairFn kPairKernel, YuvToArgbRowFn kAnyRow, int kStep>
void YuvToArgbRowPairAny(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* argb0,
                         uint8_t* argb1, int width) {
  const int whole = width & ~(kStep - 1);
  if (whole > 0) kPairKernel(y0, y1, u, v, argb0, argb1, whole);
  if (whole == width) return;
  kAnyRow(y0 + whole, u + whole / 2, v + whole / 2, argb0 + 4 * whole, width - whole);
  kAnyRow(y1 + whole, u + whole / 2, v + whole / 2, argb1 + 4 * whole, width - whole);
}

// Two rows, one after the other, for paths without a pair kernel.
template <YuvToArgbRowFn kRow>
void YuvToArgbRowTwice(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* argb0,
                       uint8_t* argb1, int width) {
  kRow(y0, u, v, argb0, width);
  kRow(y1, u, v, argb1, width);
}

template <ArgbToYRowFn kKernel, int kStep>
void ArgbToYRowAny(const uint8_t* argb, uint8_t* y, int width) {
  const int whole = width & ~(kStep - 1);
  if (whole > 0) kKernel(argb, y, whole);
  const int rest = width - whole;
  if (rest == 0) return;
  alignas(32) uint8_t in[4 * kStep] = {};
  alignas(32) uint8_t out[kStep];
  std::memcpy(in, argb + 4 * whole, 4 * rest);
  kKernel(in, out, kStep);
  std::memcpy(y + whole, out, rest);
}

template <ArgbToUvRowFn kKernel, int kStep>
void ArgbToUvRowAny(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width) {
  const int whole = width & ~(kStep - 1);
  if (whole > 0) kKernel(top, bottom, u, v, whole);
  const int rest = width - whole;
  if (rest < 2) return;
  alignas(32) uint8_t topTail[4 * kStep] = {};
  alignas(32) uint8_t bottomTail[4 * kStep] = {};
  alignas(32) uint8_t uTail[kStep / 2];
  alignas(32) uint8_t vTail[kStep / 2];
  std::memcpy(topTail, top + 4 * whole, 4 * rest);
  std::memcpy(bottomTail, bottom + 4 * whole, 4 * rest);
  kKernel(topTail, bottomTail, uTail, vTail, kStep);
  std::memcpy(u + whole / 2, uTail, rest / 2);
  std::memcpy(v + whole / 2, vTail, rest / 2);
}
