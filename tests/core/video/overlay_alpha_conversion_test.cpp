#include <gtest/gtest.h>

#include <vector>

#include "core/video/alpha_rgb32_to_yuv420.h"
#include "overlay_test_support.h"

namespace {

struct Planes {
  explicit Planes(int pitch, int height)
      : transparency(static_cast<std::size_t>(pitch) * height, 0xEE),
        luma(transparency.size(), 0xEE),
        chromaU(static_cast<std::size_t>(pitch / 2) * (height / 2), 0xEE),
        chromaV(chromaU.size(), 0xEE) {}
  std::vector<BYTE> transparency, luma, chromaU, chromaV;
};

Planes Convert(const std::vector<BYTE>& pixels, int width, int height, int pitch) {
  Planes planes(pitch, height);
  ConvertRgb32ToYuv420Alpha(pixels.data(), height, planes.transparency.data(), planes.luma.data(),
                            planes.chromaU.data(), planes.chromaV.data(), width, pitch);
  return planes;
}

TEST(AlphaConversionTest, BlocksGiveStudioRangeValues) {
  struct Case {
    const char* what;
    Bgra pixel;
    BYTE y, u, v;
  };
  const Case cases[] = {
      {"white", {255, 255, 255, 7}, 235, 128, 128},
      {"black", {0, 0, 0, 7}, 16, 128, 128},
      // V's dividend is negative: -18 x 1020 / 1024 rounds down to -18.
      {"blue", {255, 0, 0, 7}, 40, 239, 110},
      {"red", {0, 0, 255, 7}, 81, 90, 239},
  };
  for (const Case& c : cases) {
    const Planes planes = Convert(UniformOverlay(2, 2, c.pixel), 2, 2, 4);
    EXPECT_EQ(planes.luma[0], c.y) << c.what;
    EXPECT_EQ(planes.luma[5], c.y) << c.what;
    EXPECT_EQ(planes.chromaU[0], c.u) << c.what;
    EXPECT_EQ(planes.chromaV[0], c.v) << c.what;
    EXPECT_EQ(planes.transparency[1], 7) << c.what;
  }
}

TEST(AlphaConversionTest, BottomUpSourceLandsTopRowFirstWithinThePitches) {
  // The first row in memory is the picture's bottom row.
  std::vector<BYTE> pixels = UniformOverlay(4, 4, {0, 0, 0, 0});
  for (int x = 0; x < 4; ++x) pixels[4 * x + 3] = static_cast<BYTE>(10 + x);
  const int pitch = 8;
  const Planes planes = Convert(pixels, 4, 4, pitch);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(planes.transparency[3 * pitch + x], 10 + x);
    EXPECT_EQ(planes.transparency[x], 0);
  }
  // The padding between rows is not written.
  for (int row = 0; row < 4; ++row) {
    for (int x = 4; x < pitch; ++x) EXPECT_EQ(planes.luma[row * pitch + x], 0xEE);
  }
  for (int row = 0; row < 2; ++row) {
    for (int x = 2; x < pitch / 2; ++x) EXPECT_EQ(planes.chromaU[row * pitch / 2 + x], 0xEE);
  }
}

}  // namespace
