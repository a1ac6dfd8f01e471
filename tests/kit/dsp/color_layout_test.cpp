// Pixel layouts of the RGB formats and what becomes of odd columns and rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "color_picture.h"

namespace {

class ColorLayoutTest : public ::testing::TestWithParam<KitCpuLevel> {
 protected:
  void SetUp() override { KitSelectKernels(GetParam()); }
  void TearDown() override { KitInitDispatch(); }
};

std::vector<uint8_t> ToRgb(const YuvPicture& picture, KitRgbFormat format) {
  std::vector<uint8_t> rgb = RgbBuffer(picture.width, picture.height, format);
  KitYuv420ToRgb(picture.Source(), rgb.data(), picture.width * KitRgbBytesPerPixel(format), picture.width,
                 picture.height, format);
  return rgb;
}

YuvPicture RandomPicture(int width, int height) {
  YuvPicture picture(width, height);
  FillRandom(picture.y, 7);
  FillRandom(picture.u, 8);
  FillRandom(picture.v, 9);
  return picture;
}

// The narrower formats keep the top bits of the 32-bit result.
TEST_P(ColorLayoutTest, NarrowFormatsTruncateThe32BitPixels) {
  const YuvPicture picture = RandomPicture(34, 6);
  const std::vector<uint8_t> argb = ToRgb(picture, KitRgbFormat::Rgb32);
  const std::vector<uint8_t> rgb24 = ToRgb(picture, KitRgbFormat::Rgb24);
  const std::vector<uint8_t> rgb565 = ToRgb(picture, KitRgbFormat::Rgb565);
  const std::vector<uint8_t> rgb555 = ToRgb(picture, KitRgbFormat::Rgb555);
  for (int i = 0; i < 34 * 6; ++i) {
    const uint8_t b = argb[4 * i];
    const uint8_t g = argb[4 * i + 1];
    const uint8_t r = argb[4 * i + 2];
    ASSERT_EQ(rgb24[3 * i], b);
    ASSERT_EQ(rgb24[3 * i + 1], g);
    ASSERT_EQ(rgb24[3 * i + 2], r);
    ASSERT_EQ(rgb565[2 * i] | rgb565[2 * i + 1] << 8, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    ASSERT_EQ(rgb555[2 * i] | rgb555[2 * i + 1] << 8, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
  }
}

// The narrower sources convert as their components widened by shifting left.
TEST_P(ColorLayoutTest, NarrowSourcesConvertAsWidenedPixels) {
  constexpr int kWidth = 38;
  constexpr int kHeight = 4;
  std::vector<uint8_t> rgb565(kWidth * kHeight * 2);
  FillRandom(rgb565, 11);
  std::vector<uint8_t> widened(kWidth * kHeight * 4);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int word = rgb565[2 * i] | rgb565[2 * i + 1] << 8;
    widened[4 * i] = static_cast<uint8_t>((word & 0x1F) << 3);
    widened[4 * i + 1] = static_cast<uint8_t>(((word >> 5) & 0x3F) << 2);
    widened[4 * i + 2] = static_cast<uint8_t>((word >> 11) << 3);
    widened[4 * i + 3] = static_cast<uint8_t>(i);  // carries no colour
  }
  YuvPicture fromNarrow(kWidth, kHeight);
  YuvPicture fromWide(kWidth, kHeight);
  KitRgbToYuv420(rgb565.data(), kWidth * 2, fromNarrow.Destination(), kWidth, kHeight, KitRgbFormat::Rgb565);
  KitRgbToYuv420(widened.data(), kWidth * 4, fromWide.Destination(), kWidth, kHeight, KitRgbFormat::Rgb32);
  EXPECT_EQ(fromNarrow.y, fromWide.y);
  EXPECT_EQ(fromNarrow.u, fromWide.u);
  EXPECT_EQ(fromNarrow.v, fromWide.v);
}

// An odd last column and row take the chroma of the block beside them and
// read nothing past width/2 x height/2 chroma samples (exact-size planes).
TEST_P(ColorLayoutTest, OddEdgesBorrowTheNeighbouringBlock) {
  const YuvPicture odd = RandomPicture(5, 3);
  YuvPicture even(6, 4);
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 6; ++x) even.y[row * 6 + x] = odd.y[std::min(row, 2) * 5 + std::min(x, 4)];
  // The even picture repeats the odd one's last chroma column and row.
  for (int row = 0; row < 2; ++row)
    for (int j = 0; j < 3; ++j) {
      even.u[row * 3 + j] = odd.u[std::min(row, 0) * 2 + std::min(j, 1)];
      even.v[row * 3 + j] = odd.v[std::min(row, 0) * 2 + std::min(j, 1)];
    }
  const std::vector<uint8_t> oddRgb = ToRgb(odd, KitRgbFormat::Rgb32);
  const std::vector<uint8_t> evenRgb = ToRgb(even, KitRgbFormat::Rgb32);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(oddRgb[4 * (row * 5 + x) + c], evenRgb[4 * (row * 6 + x) + c]);
}

// With their own chroma samples, an odd last column and row convert as the
// same picture padded to an even size does, for every format; the planes
// hold (w + 1)/2 x (h + 1)/2 samples exactly.
TEST_P(ColorLayoutTest, OddEdgesTakeTheirOwnChromaWhenThePlanesHoldIt) {
  for (const KitRgbFormat format : {KitRgbFormat::Rgb32, KitRgbFormat::Rgb24, KitRgbFormat::Rgb565}) {
    YuvPicture odd(35, 5, 18, 3);
    FillRandom(odd.y, 17);
    FillRandom(odd.u, 18);
    FillRandom(odd.v, 19);
    YuvPicture even(36, 6, 18, 3);
    for (int row = 0; row < 6; ++row)
      for (int x = 0; x < 36; ++x) even.y[row * 36 + x] = odd.y[std::min(row, 4) * 35 + std::min(x, 34)];
    even.u = odd.u;
    even.v = odd.v;
    const int bytes = KitRgbBytesPerPixel(format);
    std::vector<uint8_t> oddRgb = RgbBuffer(35, 5, format);
    KitYuv420ToRgb(odd.Source(), oddRgb.data(), 35 * bytes, 35, 5, format, KitOddChroma::kOwnSample);
    const std::vector<uint8_t> evenRgb = ToRgb(even, format);
    for (int row = 0; row < 5; ++row)
      for (int b = 0; b < 35 * bytes; ++b) {
        ASSERT_EQ(oddRgb[row * 35 * bytes + b], evenRgb[row * 36 * bytes + b]) << row << "," << b / bytes;
      }
  }
}

TEST_P(ColorLayoutTest, PicturesWithoutAWholeBlockAreLeftAlone) {
  for (const auto& [width, height] : {std::pair{1, 5}, std::pair{5, 1}}) {
    const YuvPicture picture(width, height, 1, 1);
    std::vector<uint8_t> rgb = RgbBuffer(width, height, KitRgbFormat::Rgb32);
    KitYuv420ToRgb(picture.Source(), rgb.data(), width * 4, width, height, KitRgbFormat::Rgb32);
    EXPECT_EQ(rgb, RgbBuffer(width, height, KitRgbFormat::Rgb32));
  }
}

// Y for every pixel, chroma for whole blocks only.
TEST_P(ColorLayoutTest, RgbToYuvOddEdgesGiveLumaOnly) {
  constexpr int kWidth = 35;
  constexpr int kHeight = 5;
  std::vector<uint8_t> rgb = RgbBuffer(kWidth, kHeight, KitRgbFormat::Rgb32);
  FillRandom(rgb, 12);
  YuvPicture picture(kWidth, kHeight, kWidth / 2 + 1, kHeight / 2 + 1);
  std::fill(picture.y.begin(), picture.y.end(), 0);
  std::fill(picture.u.begin(), picture.u.end(), 0);
  KitRgbToYuv420(rgb.data(), kWidth * 4, picture.Destination(), kWidth, kHeight, KitRgbFormat::Rgb32);
  for (uint8_t y : picture.y) ASSERT_GE(y, 16);
  for (int row = 0; row <= kHeight / 2; ++row)
    for (int j = 0; j <= kWidth / 2; ++j) {
      const bool wholeBlock = row < kHeight / 2 && j < kWidth / 2;
      ASSERT_EQ(picture.u[row * picture.chromaWidth + j] != 0, wholeBlock) << row << "," << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ColorLayoutTest,
                         ::testing::Values(KitCpuLevel::Scalar, KitCpuLevel::SSE2, KitCpuLevel::AVX2));

}  // namespace
