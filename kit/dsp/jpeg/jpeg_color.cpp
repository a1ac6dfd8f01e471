#include "kit/dsp/jpeg/jpeg_color.h"

#include <cstring>

namespace {

bool ValidRegion(const void* src, int width, int lines) { return src != nullptr && width > 0 && lines > 0; }

bool ValidPlanes(uint8_t* const* dst, int count) {
  if (dst == nullptr) return false;
  for (int k = 0; k < count; ++k)
    if (dst[k] == nullptr) return false;
  return true;
}

const uint8_t* Line(const uint8_t* base, int step, int y) { return base + static_cast<long>(step) * y; }
uint8_t* Line(uint8_t* base, int step, int y) { return base + static_cast<long>(step) * y; }

struct Ycc {
  uint8_t y, cb, cr;
};

// 16.16 fixed point; the final shift truncates.
[[gnu::always_inline]] inline Ycc JfifYcc(int r, int g, int b) {
  return {static_cast<uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16),
          static_cast<uint8_t>((-11059 * r - 21709 * g + 32768 * b + 8421375) >> 16),
          static_cast<uint8_t>((32768 * r - 27439 * g - 5329 * b + 8421375) >> 16)};
}

[[gnu::always_inline]] inline Ycc StudioYcc(int r, int g, int b) {
  return {static_cast<uint8_t>((16843 * r + 33030 * g + 6423 * b + 1081344) >> 16),
          static_cast<uint8_t>((-9699 * r - 19071 * g + 28770 * b + 8421376) >> 16),
          static_cast<uint8_t>((28770 * r - 24117 * g - 4653 * b + 8421376) >> 16)};
}

}  // namespace

int KitJpegCopyPlane(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int lines,
                     int bytesPerSample) {
  if (!ValidRegion(src, width, lines) || dst == nullptr) return -1;
  const std::size_t bytes = static_cast<std::size_t>(width) * bytesPerSample;
  for (int y = 0; y < lines; ++y) std::memcpy(Line(dst, dstStep, y), Line(src, srcStep, y), bytes);
  return 0;
}

int KitJpegDeinterleave(const uint8_t* src, int srcStep, int channels, uint8_t* const* dst, int dstStep,
                        int width, int lines, int bytesPerSample) {
  if (!ValidRegion(src, width, lines) || !ValidPlanes(dst, channels)) return -1;
  for (int y = 0; y < lines; ++y) {
    const uint8_t* in = Line(src, srcStep, y);
    for (int k = 0; k < channels; ++k) {
      uint8_t* out = Line(dst[k], dstStep, y);
      for (int x = 0; x < width; ++x)
        std::memcpy(out + x * bytesPerSample, in + (x * channels + k) * bytesPerSample, bytesPerSample);
    }
  }
  return 0;
}

namespace {

// The conversion is a template argument so that it is inlined per pixel.
template <Ycc (*Convert)(int, int, int)>
void RgbLinesToYcc(const uint8_t* src, int srcStep, KitJpegPixelLayout layout, uint8_t* const* dst, int dstStep,
                   int width, int lines) {
  for (int y = 0; y < lines; ++y) {
    const uint8_t* in = Line(src, srcStep, y);
    uint8_t* outY = Line(dst[0], dstStep, y);
    uint8_t* outCb = Line(dst[1], dstStep, y);
    uint8_t* outCr = Line(dst[2], dstStep, y);
    for (int x = 0; x < width; ++x, in += layout.bytesPerPixel) {
      const Ycc ycc = Convert(in[layout.red], in[layout.green], in[layout.blue]);
      outY[x] = ycc.y;
      outCb[x] = ycc.cb;
      outCr[x] = ycc.cr;
    }
  }
}

}  // namespace

int KitJpegRgbToYcc(const uint8_t* src, int srcStep, KitJpegPixelLayout layout, KitJpegColorEquations equations,
                    uint8_t* const* dst, int dstStep, int width, int lines) {
  if (!ValidRegion(src, width, lines) || srcStep <= 0 || !ValidPlanes(dst, 3)) return -1;
  if (equations == KitJpegColorEquations::Jfif)
    RgbLinesToYcc<JfifYcc>(src, srcStep, layout, dst, dstStep, width, lines);
  else
    RgbLinesToYcc<StudioYcc>(src, srcStep, layout, dst, dstStep, width, lines);
  return 0;
}

int KitJpegRgbToGray(const uint8_t* src, int srcStep, KitJpegPixelLayout layout, uint8_t* dst, int dstStep,
                     int width, int lines) {
  if (!ValidRegion(src, width, lines) || srcStep <= 0 || dst == nullptr) return -1;
  for (int y = 0; y < lines; ++y) {
    const uint8_t* in = Line(src, srcStep, y);
    uint8_t* out = Line(dst, dstStep, y);
    for (int x = 0; x < width; ++x, in += layout.bytesPerPixel)
      out[x] = JfifYcc(in[layout.red], in[layout.green], in[layout.blue]).y;
  }
  return 0;
}

int KitJpegCmykToYcck(const uint8_t* src, int srcStep, uint8_t* const* dst, int dstStep, int width, int lines) {
  if (!ValidRegion(src, width, lines) || srcStep <= 0 || !ValidPlanes(dst, 4)) return -1;
  for (int y = 0; y < lines; ++y) {
    const uint8_t* in = Line(src, srcStep, y);
    for (int x = 0; x < width; ++x, in += 4) {
      const Ycc ycc = JfifYcc(255 - in[0], 255 - in[1], 255 - in[2]);
      Line(dst[0], dstStep, y)[x] = ycc.y;
      Line(dst[1], dstStep, y)[x] = ycc.cb;
      Line(dst[2], dstStep, y)[x] = ycc.cr;
      Line(dst[3], dstStep, y)[x] = in[3];
    }
  }
  return 0;
}

int KitJpegSplit422(const uint8_t* src, int srcStep, uint8_t* const* dst, const int* dstSteps, int width,
                    int lines) {
  const int pairs = width / 2;
  if (!ValidRegion(src, pairs, lines) || dstSteps == nullptr || !ValidPlanes(dst, 3)) return -1;
  for (int y = 0; y < lines; ++y) {
    const uint8_t* in = Line(src, srcStep, y);
    uint8_t* outY = Line(dst[0], dstSteps[0], y);
    uint8_t* outCb = Line(dst[1], dstSteps[1], y);
    uint8_t* outCr = Line(dst[2], dstSteps[2], y);
    for (int p = 0; p < pairs; ++p, in += 4) {
      outY[2 * p] = in[0];
      outCb[p] = in[1];
      outY[2 * p + 1] = in[2];
      outCr[p] = in[3];
    }
  }
  return 0;
}
