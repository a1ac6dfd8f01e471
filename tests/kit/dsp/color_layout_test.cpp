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

struct Size {
  int width, height;
};
// Odd in either direction, wider than a step of every kernel, and narrower
// or shorter than a block.
constexpr Size kOddSizes[] = {{35, 5}, {34, 5}, {35, 6}, {1, 1}, {3, 1}, {1, 3}};

// The picture padded to an even size by repeating its last column and row.
std::vector<uint8_t> PaddedToEven(const std::vector<uint8_t>& samples, int width, int height, int bytes) {
  const int evenWidth = (width + 1) & ~1;
  std::vector<uint8_t> padded(static_cast<size_t>(evenWidth) * ((height + 1) & ~1) * bytes);
  for (int row = 0; row < ((height + 1) & ~1); ++row)
    for (int x = 0; x < evenWidth; ++x)
      std::copy_n(&samples[static_cast<size_t>(std::min(row, height - 1) * width + std::min(x, width - 1)) * bytes],
                  bytes, &padded[static_cast<size_t>(row * evenWidth + x) * bytes]);
  return padded;
}

// With their own chroma samples, an odd last column and row convert as the
// same picture padded to an even size does, for every format; the planes
// hold (w + 1)/2 x (h + 1)/2 samples exactly.
TEST_P(ColorLayoutTest, OddEdgesTakeTheirOwnChromaWhenThePlanesHoldIt) {
  for (const Size size : kOddSizes)
    for (const KitRgbFormat format : {KitRgbFormat::Rgb32, KitRgbFormat::Rgb24, KitRgbFormat::Rgb565}) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " format " << static_cast<int>(format));
      const int chromaWidth = (size.width + 1) / 2;
      const int chromaHeight = (size.height + 1) / 2;
      YuvPicture odd(size.width, size.height, chromaWidth, chromaHeight);
      FillRandom(odd.y, 17);
      FillRandom(odd.u, 18);
      FillRandom(odd.v, 19);
      YuvPicture even(2 * chromaWidth, 2 * chromaHeight);
      even.y = PaddedToEven(odd.y, size.width, size.height, 1);
      even.u = odd.u;
      even.v = odd.v;
      const int bytes = KitRgbBytesPerPixel(format);
      std::vector<uint8_t> oddRgb = RgbBuffer(size.width, size.height, format);
      KitYuv420ToRgb(odd.Source(), oddRgb.data(), size.width * bytes, size.width, size.height, format,
                     KitOddChroma::kOwnSample);
      const std::vector<uint8_t> evenRgb = ToRgb(even, format);
      for (int row = 0; row < size.height; ++row)
        for (int b = 0; b < size.width * bytes; ++b) {
          ASSERT_EQ(oddRgb[row * size.width * bytes + b], evenRgb[row * even.width * bytes + b])
              << row << "," << b / bytes;
        }
    }
}

// Into planes of their own chroma samples, an odd last column and row get
// the chroma of the pixels their block has: what the picture padded to an
// even size gives, every sample written over a canary.
TEST_P(ColorLayoutTest, RgbToYuvOddEdgesAverageThePixelsTheyHave) {
  for (const Size size : kOddSizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    std::vector<uint8_t> rgb = RgbBuffer(size.width, size.height, KitRgbFormat::Rgb32);
    FillRandom(rgb, 13);
    YuvPicture odd(size.width, size.height, (size.width + 1) / 2, (size.height + 1) / 2);
    YuvPicture even(2 * odd.chromaWidth, 2 * ((size.height + 1) / 2));
    const std::vector<uint8_t> padded = PaddedToEven(rgb, size.width, size.height, 4);
    KitRgbToYuv420(padded.data(), even.width * 4, even.Destination(), even.width, even.height, KitRgbFormat::Rgb32);
    for (const uint8_t canary : {0x00, 0xFF}) {
      for (std::vector<uint8_t>* plane : {&odd.y, &odd.u, &odd.v}) std::fill(plane->begin(), plane->end(), canary);
      KitRgbToYuv420(rgb.data(), size.width * 4, odd.Destination(), size.width, size.height, KitRgbFormat::Rgb32,
                     KitOddChroma::kOwnSample);
      for (int row = 0; row < size.height; ++row)
        for (int x = 0; x < size.width; ++x) ASSERT_EQ(odd.y[row * size.width + x], even.y[row * even.width + x]);
      EXPECT_EQ(odd.u, even.u) << int(canary);
      EXPECT_EQ(odd.v, even.v) << int(canary);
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
