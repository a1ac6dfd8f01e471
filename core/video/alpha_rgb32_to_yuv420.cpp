#include "core/video/alpha_rgb32_to_yuv420.h"

#include <cstddef>

namespace {

constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kTransparency = 3;

BYTE Luma(const BYTE* pixel) {
  return static_cast<BYTE>(((66 * pixel[kRed] + 129 * pixel[kGreen] + 25 * pixel[kBlue]) >> 8) + 16);
}

// The block sums of the chroma equations divided by 1024, rounding toward
// minus infinity: an arithmetic shift.
BYTE ChromaFromSums(int a, int b, int c) { return static_cast<BYTE>(128 + ((a - b - c) >> 10)); }

}  // namespace

void ConvertRgb32ToYuv420Alpha(const BYTE* pixels, int height, BYTE* dstT, BYTE* dstY, BYTE* dstU, BYTE* dstV,
                               int width, int pitch) {
  const std::ptrdiff_t sourceRow = static_cast<std::ptrdiff_t>(width) * 4;
  const std::ptrdiff_t lumaPitch = pitch;
  const std::ptrdiff_t chromaPitch = pitch / 2;
  for (int pair = 0; pair < height / 2; ++pair) {
    // Output rows 2 pair and 2 pair + 1 come from the source's bottom up.
    const BYTE* upper = pixels + (height - 1 - 2 * pair) * sourceRow;
    const BYTE* rows[2] = {upper, upper - sourceRow};
    for (int block = 0; block < width / 2; ++block) {
      int sumRed = 0, sumGreen = 0, sumBlue = 0;
      for (int r = 0; r < 2; ++r) {
        const std::ptrdiff_t outRow = (2 * pair + r) * lumaPitch;
        for (int c = 0; c < 2; ++c) {
          const int column = 2 * block + c;
          const BYTE* pixel = rows[r] + column * 4;
          dstT[outRow + column] = pixel[kTransparency];
          dstY[outRow + column] = Luma(pixel);
          sumRed += pixel[kRed];
          sumGreen += pixel[kGreen];
          sumBlue += pixel[kBlue];
        }
      }
      const std::ptrdiff_t chroma = pair * chromaPitch + block;
      dstU[chroma] = ChromaFromSums(112 * sumBlue, 74 * sumGreen, 38 * sumRed);
      dstV[chroma] = ChromaFromSums(112 * sumRed, 94 * sumGreen, 18 * sumBlue);
    }
  }
}
