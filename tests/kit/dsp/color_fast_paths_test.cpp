// Every SIMD path must give the scalar path's bytes exactly.
#include <gtest/gtest.h>

#include "color_picture.h"

namespace {

struct Size {
  int width, height;
};

constexpr KitRgbFormat kFormats[] = {KitRgbFormat::Rgb555, KitRgbFormat::Rgb565, KitRgbFormat::Rgb24,
                                     KitRgbFormat::Rgb32};

std::vector<Size> Sizes() {
  std::vector<Size> sizes = {{2, 2}, {3, 5}, {257, 3}, {513, 4}, {1920, 2}, {1, 1}, {1, 4}, {4, 1}};
  for (int width = 2; width <= 70; ++width) sizes.push_back({width, 2 + width % 3});
  return sizes;
}

class ColorFastPathTest : public ::testing::TestWithParam<KitCpuLevel> {
 protected:
  void SetUp() override {
    if (static_cast<int>(GetParam()) > static_cast<int>(KitDetectCpuLevel())) GTEST_SKIP() << "not on this processor";
  }
  void TearDown() override { KitInitDispatch(); }

  template <class Run>
  void ExpectSameAsScalar(Run run) {
    KitSelectKernels(KitCpuLevel::Scalar);
    const auto expected = run();
    KitSelectKernels(GetParam());
    EXPECT_EQ(run(), expected);
  }
};

TEST_P(ColorFastPathTest, YuvToRgbMatchesScalar) {
  for (const Size size : Sizes()) {
    YuvPicture picture(size.width, size.height);
    FillRandom(picture.y, 1);
    FillRandom(picture.u, 2);
    FillRandom(picture.v, 3);
    for (const KitRgbFormat format : kFormats) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " format " << static_cast<int>(format));
      ExpectSameAsScalar([&] {
        std::vector<uint8_t> rgb = RgbBuffer(size.width, size.height, format);
        const int stride = size.width * KitRgbBytesPerPixel(format);
        KitYuv420ToRgb(picture.Source(), rgb.data(), stride, size.width, size.height, format);
        return rgb;
      });
    }
  }
}

TEST_P(ColorFastPathTest, RgbToYuvMatchesScalar) {
  for (const Size size : Sizes()) {
    for (const KitRgbFormat format : kFormats) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " format " << static_cast<int>(format));
      std::vector<uint8_t> rgb = RgbBuffer(size.width, size.height, format);
      FillRandom(rgb, 4);
      ExpectSameAsScalar([&] {
        YuvPicture picture(size.width, size.height);
        const int stride = size.width * KitRgbBytesPerPixel(format);
        KitRgbToYuv420(rgb.data(), stride, picture.Destination(), size.width, size.height, format);
        return std::vector<std::vector<uint8_t>>{picture.y, picture.u, picture.v};
      });
    }
  }
}

// Saturated and clamped corners: the full range of every component.
TEST_P(ColorFastPathTest, ExtremeSamplesMatchScalar) {
  YuvPicture picture(512, 2, 256, 1);
  for (int x = 0; x < 512; ++x) picture.y[x] = picture.y[512 + x] = static_cast<uint8_t>(x & 1 ? 255 : x / 2);
  for (int j = 0; j < 256; ++j) {
    picture.u[j] = static_cast<uint8_t>(j % 2 ? 255 - j : j);
    picture.v[j] = static_cast<uint8_t>(j % 3 ? 0 : 255);
  }
  ExpectSameAsScalar([&] {
    std::vector<uint8_t> rgb = RgbBuffer(512, 2, KitRgbFormat::Rgb32);
    KitYuv420ToRgb(picture.Source(), rgb.data(), 512 * 4, 512, 2, KitRgbFormat::Rgb32);
    return rgb;
  });
}

INSTANTIATE_TEST_SUITE_P(Levels, ColorFastPathTest, ::testing::Values(KitCpuLevel::SSE2, KitCpuLevel::AVX2),
                         [](const auto& info) { return info.param == KitCpuLevel::SSE2 ? "SSE2" : "AVX2"; });

}  // namespace
