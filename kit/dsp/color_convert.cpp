#include "kit/dsp/color_convert.h"

#include <algorithm>
#include <cstring>

#include "kit/dsp/color_row_any.h"
#include "kit/dsp/color_rows.h"

namespace {

struct ColorKernels {
  YuvToArgbRowFn yuvToArgb;
  YuvToArgbRowPairFn yuvToArgbPair;
  ArgbToYRowFn argbToY;
  ArgbToUvRowFn argbToUv;
};

constexpr YuvToArgbRowFn kSse2YuvRow = YuvToArgbRowAny<YuvToArgbRow_SSE2, kSse2YuvStep>;
constexpr YuvToArgbRowFn kAvx2YuvRow = YuvToArgbRowAny<YuvToArgbRow_AVX2, kAvx2YuvStep>;

constexpr ColorKernels kScalarKernels = {YuvToArgbRow_C, YuvToArgbRowTwice<YuvToArgbRow_C>, ArgbToYRow_C,
                                         ArgbToUvRow_C};
constexpr ColorKernels kSse2Kernels = {kSse2YuvRow, YuvToArgbRowTwice<kSse2YuvRow>,
                                       ArgbToYRowAny<ArgbToYRow_SSE2, kSse2ArgbStep>,
                                       ArgbToUvRowAny<ArgbToUvRow_SSE2, kSse2ArgbStep>};
constexpr ColorKernels kAvx2Kernels = {kAvx2YuvRow,
                                       YuvToArgbRowPairAny<YuvToArgbRowPair_AVX2, kAvx2YuvRow, kAvx2YuvStep>,
                                       ArgbToYRowAny<ArgbToYRow_AVX2, kAvx2ArgbStep>,
                                       ArgbToUvRowAny<ArgbToUvRow_AVX2, kAvx2ArgbStep>};

ColorKernels selectedKernels = kScalarKernels;

// Pixels per pass through the stack rows of the working format; even, so
// that every pass starts on a chroma sample.
constexpr int kChunk = 256;

RgbRowFn PackRow(KitRgbFormat format) {
  switch (format) {
    case KitRgbFormat::Rgb555: return ArgbToRgb555Row_C;
    case KitRgbFormat::Rgb565: return ArgbToRgb565Row_C;
    case KitRgbFormat::Rgb24: return ArgbToRgb24Row_C;
    case KitRgbFormat::Rgb32: break;
  }
  return nullptr;
}

RgbRowFn UnpackRow(KitRgbFormat format) {
  switch (format) {
    case KitRgbFormat::Rgb555: return Rgb555ToArgbRow_C;
    case KitRgbFormat::Rgb565: return Rgb565ToArgbRow_C;
    case KitRgbFormat::Rgb24: return Rgb24ToArgbRow_C;
    case KitRgbFormat::Rgb32: break;
  }
  return nullptr;
}

// `width` pixels (even) of one output row.
void YuvRowToRgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width, KitRgbFormat format) {
  const RgbRowFn pack = PackRow(format);
  if (pack == nullptr) {
    selectedKernels.yuvToArgb(y, u, v, dst, width);
    return;
  }
  const int bytes = KitRgbBytesPerPixel(format);
  alignas(32) uint8_t argb[4 * kChunk];
  for (int x = 0; x < width; x += kChunk) {
    const int count = std::min(kChunk, width - x);
    selectedKernels.yuvToArgb(y + x, u + x / 2, v + x / 2, argb, count);
    pack(argb, dst + static_cast<ptrdiff_t>(x) * bytes, count);
  }
}

// The last pixel of an odd width: with the chroma of the block to its left,
// or with its own chroma sample (column width/2), converted as a pair of
// itself so that nothing right of it is read.
void LastColumnToRgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width,
                     KitRgbFormat format, KitOddChroma oddChroma) {
  const int bytes = KitRgbBytesPerPixel(format);
  uint8_t pair[8];
  if (oddChroma == KitOddChroma::kOwnSample) {
    const uint8_t luma[2] = {y[width - 1], y[width - 1]};
    YuvRowToRgb(luma, u + width / 2, v + width / 2, pair, 2, format);
  } else {
    YuvRowToRgb(y + width - 2, u + width / 2 - 1, v + width / 2 - 1, pair, 2, format);
  }
  std::memcpy(dst + static_cast<ptrdiff_t>(width - 1) * bytes, pair + bytes, bytes);
}

// The row in the working format: in place for RGB32, else unpacked.
const uint8_t* WorkingPixels(const uint8_t* src, RgbRowFn unpack, uint8_t* scratch, int count) {
  if (unpack == nullptr) return src;
  unpack(src, scratch, count);
  return scratch;
}

// The chroma of the block of an odd last column, from its one pixel in each
// row: each stands in for the missing one beside it, so the block's sums
// are twice those of the pixels it has.
void LastColumnToUv(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v) {
  uint8_t topPair[8];
  uint8_t bottomPair[8];
  for (int i = 0; i < 2; ++i) {
    std::memcpy(topPair + 4 * i, top, 4);
    std::memcpy(bottomPair + 4 * i, bottom, 4);
  }
  selectedKernels.argbToUv(topPair, bottomPair, u, v, 2);
}

// Y of one or two rows and, where u is given, the chroma of their blocks; a
// lone last row stands in for the missing row below it. With `lastColumn`
// an odd last pixel gets its block's chroma too.
void RgbRowsToYuv(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop, uint8_t* yBottom, uint8_t* u, uint8_t* v,
                  int width, KitRgbFormat format, bool lastColumn) {
  const RgbRowFn unpack = UnpackRow(format);
  const int bytes = KitRgbBytesPerPixel(format);
  alignas(32) uint8_t topScratch[4 * kChunk];
  alignas(32) uint8_t bottomScratch[4 * kChunk];
  for (int x = 0; x < width; x += kChunk) {
    const int count = std::min(kChunk, width - x);
    const ptrdiff_t offset = static_cast<ptrdiff_t>(x) * bytes;
    const uint8_t* topPixels = WorkingPixels(top + offset, unpack, topScratch, count);
    selectedKernels.argbToY(topPixels, yTop + x, count);
    const uint8_t* bottomPixels = topPixels;
    if (bottom != nullptr) {
      bottomPixels = WorkingPixels(bottom + offset, unpack, bottomScratch, count);
      selectedKernels.argbToY(bottomPixels, yBottom + x, count);
    }
    if (u == nullptr) continue;
    selectedKernels.argbToUv(topPixels, bottomPixels, u + x / 2, v + x / 2, count);
    // Only the last pass can be odd, as kChunk is even.
    if (lastColumn && count % 2 != 0) {
      LastColumnToUv(topPixels + 4 * (count - 1), bottomPixels + 4 * (count - 1), u + width / 2, v + width / 2);
    }
  }
}

template <class Byte>
Byte* Row(Byte* plane, ptrdiff_t stride, int row) {
  return plane + stride * row;
}

}  // namespace

int KitRgbBytesPerPixel(KitRgbFormat format) {
  switch (format) {
    case KitRgbFormat::Rgb555:
    case KitRgbFormat::Rgb565: return 2;
    case KitRgbFormat::Rgb24: return 3;
    case KitRgbFormat::Rgb32: break;
  }
  return 4;
}

void KitYuv420ToRgb(const KitPlanes420<const uint8_t>& src, uint8_t* dst, ptrdiff_t dstStride, int width, int height,
                    KitRgbFormat format, KitOddChroma oddChroma) {
  if (width <= 0 || height <= 0) return;
  if (oddChroma == KitOddChroma::kBesideBlock && (width < 2 || height < 2)) return;
  const int evenWidth = width & ~1;
  const int lastChromaRow = (oddChroma == KitOddChroma::kOwnSample ? height + 1 : height) / 2 - 1;
  for (int row = 0; row < height;) {
    const int chromaRow = std::min(row / 2, lastChromaRow);
    const uint8_t* y = Row(src.plane[0], src.stride[0], row);
    const uint8_t* u = Row(src.plane[1], src.stride[1], chromaRow);
    const uint8_t* v = Row(src.plane[2], src.stride[2], chromaRow);
    uint8_t* out = Row(dst, dstStride, row);
    // Both rows of a chroma row in one pass where the kernels write the
    // output format directly.
    const int rows = format == KitRgbFormat::Rgb32 && row + 1 < height ? 2 : 1;
    if (rows == 2) {
      selectedKernels.yuvToArgbPair(y, y + src.stride[0], u, v, out, out + dstStride, evenWidth);
    } else {
      YuvRowToRgb(y, u, v, out, evenWidth, format);
    }
    for (int r = 0; r < rows && evenWidth != width; ++r) {
      LastColumnToRgb(Row(y, src.stride[0], r), u, v, Row(out, dstStride, r), width, format, oddChroma);
    }
    row += rows;
  }
}

void KitRgbToYuv420(const uint8_t* src, ptrdiff_t srcStride, const KitPlanes420<uint8_t>& dst, int width, int height,
                    KitRgbFormat format, KitOddChroma oddChroma) {
  if (width <= 0 || height <= 0) return;
  const bool ownSample = oddChroma == KitOddChroma::kOwnSample;
  int row = 0;
  for (; row + 1 < height; row += 2) {
    RgbRowsToYuv(Row(src, srcStride, row), Row(src, srcStride, row + 1), Row(dst.plane[0], dst.stride[0], row),
                 Row(dst.plane[0], dst.stride[0], row + 1), Row(dst.plane[1], dst.stride[1], row / 2),
                 Row(dst.plane[2], dst.stride[2], row / 2), width, format, ownSample);
  }
  if (row < height) {
    RgbRowsToYuv(Row(src, srcStride, row), nullptr, Row(dst.plane[0], dst.stride[0], row), nullptr,
                 ownSample ? Row(dst.plane[1], dst.stride[1], row / 2) : nullptr,
                 ownSample ? Row(dst.plane[2], dst.stride[2], row / 2) : nullptr, width, format, ownSample);
  }
}

void KitSelectColorKernels(KitCpuLevel level) {
  switch (level) {
    case KitCpuLevel::Scalar: selectedKernels = kScalarKernels; return;
    case KitCpuLevel::SSE2: selectedKernels = kSse2Kernels; return;
    case KitCpuLevel::AVX2: selectedKernels = kAvx2Kernels; return;
  }
}
