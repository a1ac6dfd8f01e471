// The scalar path against the BT.601 studio-range equations in double
// precision: every result within one code value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "color_picture.h"

namespace {

class ColorAccuracyTest : public ::testing::Test {
 protected:
  void SetUp() override { KitSelectKernels(KitCpuLevel::Scalar); }
  void TearDown() override { KitInitDispatch(); }
};

double Clamped(double value) { return std::clamp(value, 0.0, 255.0); }

TEST_F(ColorAccuracyTest, YuvToRgbWithinOneCodeOfTheEquations) {
  // Per picture one chroma pair and every luma value.
  YuvPicture picture(256, 2, 128, 1);
  for (int x = 0; x < 256; ++x) picture.y[x] = picture.y[256 + x] = static_cast<uint8_t>(x);
  std::vector<uint8_t> rgb(256 * 2 * 4);
  double worst = 0;
  for (int u = 0; u < 256; u += 3) {
    for (int v = 0; v < 256; v += 3) {
      std::fill(picture.u.begin(), picture.u.end(), static_cast<uint8_t>(u));
      std::fill(picture.v.begin(), picture.v.end(), static_cast<uint8_t>(v));
      KitYuv420ToRgb(picture.Source(), rgb.data(), 256 * 4, 256, 2, KitRgbFormat::Rgb32);
      for (int y = 0; y < 256; ++y) {
        const double luma = 1.164 * (y - 16);
        const double expected[3] = {Clamped(luma + 2.017 * (u - 128)),
                                    Clamped(luma - 0.392 * (u - 128) - 0.813 * (v - 128)),
                                    Clamped(luma + 1.596 * (v - 128))};
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(rgb[4 * y + c] - expected[c]));
        ASSERT_EQ(rgb[4 * y + 3], 255);
      }
    }
  }
  EXPECT_LE(worst, 1.0);
}

TEST_F(ColorAccuracyTest, RgbToYuvWithinOneCodeOfTheEquations) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 64;
  std::vector<uint8_t> rgb = RgbBuffer(kWidth, kHeight, KitRgbFormat::Rgb32);
  for (unsigned seed = 0; seed < 40; ++seed) {
    FillRandom(rgb, seed);
    // Half the pictures with flat 2x2 blocks, where the chroma of the block
    // is that of each pixel.
    if (seed % 2 == 1) {
      for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
          std::copy_n(&rgb[4 * ((row & ~1) * kWidth + (x & ~1))], 4, &rgb[4 * (row * kWidth + x)]);
    }
    YuvPicture picture(kWidth, kHeight);
    KitRgbToYuv420(rgb.data(), kWidth * 4, picture.Destination(), kWidth, kHeight, KitRgbFormat::Rgb32);
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = &rgb[4 * (row * kWidth + x)];
        const double y = 16 + 0.257 * p[2] + 0.504 * p[1] + 0.098 * p[0];
        ASSERT_LE(std::abs(picture.y[row * kWidth + x] - y), 1.0) << row << "," << x;
      }
    }
    for (int row = 0; row < kHeight / 2; ++row) {
      for (int j = 0; j < kWidth / 2; ++j) {
        double sum[3] = {};
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            for (int c = 0; c < 3; ++c) sum[c] += rgb[4 * ((2 * row + dy) * kWidth + 2 * j + dx) + c] / 4.0;
        const double cb = 128 - 0.148 * sum[2] - 0.291 * sum[1] + 0.439 * sum[0];
        const double cr = 128 + 0.439 * sum[2] - 0.368 * sum[1] - 0.071 * sum[0];
        ASSERT_LE(std::abs(picture.u[row * kWidth / 2 + j] - cb), 1.0);
        ASSERT_LE(std::abs(picture.v[row * kWidth / 2 + j] - cr), 1.0);
      }
    }
  }
}

TEST_F(ColorAccuracyTest, GreyKeepsNeutralChroma) {
  std::vector<uint8_t> rgb(4 * 4);
  for (int grey = 0; grey < 256; ++grey) {
    std::fill(rgb.begin(), rgb.end(), static_cast<uint8_t>(grey));
    YuvPicture picture(2, 2);
    KitRgbToYuv420(rgb.data(), 8, picture.Destination(), 2, 2, KitRgbFormat::Rgb32);
    ASSERT_EQ(picture.u[0], 128) << grey;
    ASSERT_EQ(picture.v[0], 128) << grey;
  }
}

}  // namespace
