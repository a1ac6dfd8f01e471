// The converter's RGB side: row order by the height's sign, pitches in
// pixels, round trips.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "color_converter_fixture.h"

namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 4;

Planes RandomPlanes(int width, int height) {
  Planes planes(width, height);
  FillRandom(planes.y, 21);
  FillRandom(planes.u, 22);
  FillRandom(planes.v, 23);
  return planes;
}

class ColorConverterRgbTest : public ColorConverterTest {
 protected:
  std::vector<uint8_t> ToRgb(Planes& planes, int height, int format, int pitchInPixels, size_t bytes) {
    EXPECT_EQ(converter_->Init(10, planes.width, height, format), S_OK);
    std::vector<uint8_t> buffer(bytes, 0x5A);
    BYTE* bufferPlanes[1] = {buffer.data()};
    int bufferPitches[1] = {pitchInPixels};
    EXPECT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), S_OK);
    return buffer;
  }
  void FromRgb(std::vector<uint8_t>& buffer, int height, int format, int pitchInPixels, Planes& planes) {
    EXPECT_EQ(converter_->Init(format, planes.width, height, 10), S_OK);
    BYTE* bufferPlanes[1] = {buffer.data()};
    int bufferPitches[1] = {pitchInPixels};
    EXPECT_EQ(converter_->Convert(bufferPlanes, bufferPitches, planes.Addresses(), planes.pitch), S_OK);
  }
};

TEST_F(ColorConverterRgbTest, PositiveHeightGivesTheSamePictureBottomUp) {
  Planes planes = RandomPlanes(kWidth, kHeight);
  const std::vector<uint8_t> topDown = ToRgb(planes, -kHeight, 9, kWidth, kWidth * kHeight * 4);
  const std::vector<uint8_t> bottomUp = ToRgb(planes, kHeight, 9, kWidth, kWidth * kHeight * 4);
  constexpr int kRow = kWidth * 4;
  for (int row = 0; row < kHeight; ++row) {
    EXPECT_TRUE(std::equal(topDown.begin() + row * kRow, topDown.begin() + (row + 1) * kRow,
                           bottomUp.begin() + (kHeight - 1 - row) * kRow));
  }
  for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(topDown[4 * i + 3], 255);
}

// A pitch of 9 pixels in RGB565 is 18 bytes; the padding stays untouched.
TEST_F(ColorConverterRgbTest, PitchesCountPixels) {
  Planes planes = RandomPlanes(kWidth, kHeight);
  const std::vector<uint8_t> packed = ToRgb(planes, -kHeight, 7, kWidth, kWidth * kHeight * 2);
  const std::vector<uint8_t> padded = ToRgb(planes, -kHeight, 7, 9, 9 * kHeight * 2);
  for (int row = 0; row < kHeight; ++row) {
    for (int b = 0; b < 9 * 2; ++b) {
      const uint8_t got = padded[row * 18 + b];
      if (b < kWidth * 2) {
        ASSERT_EQ(got, packed[row * kWidth * 2 + b]);
      } else {
        ASSERT_EQ(got, 0x5A);
      }
    }
  }
}

TEST_F(ColorConverterRgbTest, RoundTripThroughRgb32StaysClose) {
  // A smooth picture inside the RGB gamut.
  constexpr int kW = 34;
  constexpr int kH = 18;
  Planes original(kW, kH);
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x) original.Y(row, x) = static_cast<uint8_t>(60 + 3 * x + 2 * row);
  for (int row = 0; row < kH / 2; ++row)
    for (int j = 0; j < kW / 2; ++j) {
      original.U(row, j) = static_cast<uint8_t>(110 + j);
      original.V(row, j) = static_cast<uint8_t>(140 - 2 * row);
    }
  for (const int height : {kH, -kH}) {
    std::vector<uint8_t> rgb = ToRgb(original, height, 9, kW, kW * kH * 4);
    Planes back(kW, kH);
    FromRgb(rgb, height, 9, kW, back);
    for (size_t i = 0; i < back.y.size(); ++i) ASSERT_LE(std::abs(back.y[i] - original.y[i]), 1) << i;
    for (size_t i = 0; i < back.u.size(); ++i) {
      ASSERT_LE(std::abs(back.u[i] - original.u[i]), 1) << i;
      ASSERT_LE(std::abs(back.v[i] - original.v[i]), 1) << i;
    }
  }
}

TEST_F(ColorConverterRgbTest, GreyRgb32HasNeutralChroma) {
  std::vector<uint8_t> rgb(kWidth * kHeight * 4);
  for (int i = 0; i < kWidth * kHeight; ++i) std::fill_n(&rgb[4 * i], 3, static_cast<uint8_t>(i * 10));
  Planes planes(kWidth, kHeight);
  FromRgb(rgb, kHeight, 9, kWidth, planes);
  EXPECT_EQ(planes.u, std::vector<uint8_t>(planes.u.size(), 128));
  EXPECT_EQ(planes.v, std::vector<uint8_t>(planes.v.size(), 128));
}

// The kit reads the RGB picture from its top row whichever way it lies, so
// a positive height flips the planes against the buffer.
TEST_F(ColorConverterRgbTest, RgbToPlanesFollowsTheHeightsSign) {
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  for (int row = 0; row < kHeight; ++row) std::fill_n(&rgb[row * kWidth * 3], kWidth * 3, static_cast<uint8_t>(row * 60));
  for (const int height : {kHeight, -kHeight}) {
    Planes planes(kWidth, kHeight);
    FromRgb(rgb, height, 8, kWidth, planes);
    for (int row = 0; row < kHeight; ++row) {
      const int bufferRow = height > 0 ? kHeight - 1 - row : row;
      EXPECT_EQ(planes.Y(row, 0), 16 + (219 * bufferRow * 60 + 127) / 255) << height << " row " << row;
    }
  }
}

// Plane 1 is Cb and plane 2 Cr on both RGB paths: pure red is
// Y 81, Cb 90, Cr 240 and pure blue Y 41, Cb 240, Cr 110.
TEST_F(ColorConverterRgbTest, ChromaPlanesAreCbThenCr) {
  struct Case {
    const char* what;
    uint8_t blue, red;
    uint8_t y, u, v;
  };
  const Case cases[] = {{"red", 0, 255, 81, 90, 240}, {"blue", 255, 0, 41, 240, 110}};
  for (const Case& c : cases) {
    for (const int format : {CORE_PIXFMT_RGB24, CORE_PIXFMT_RGB32}) {
      const int bytes = format == CORE_PIXFMT_RGB32 ? 4 : 3;
      std::vector<uint8_t> rgb(kWidth * kHeight * bytes, 0);
      for (int i = 0; i < kWidth * kHeight; ++i) {
        rgb[i * bytes] = c.blue;
        rgb[i * bytes + 2] = c.red;
      }
      Planes planes(kWidth, kHeight);
      FromRgb(rgb, -kHeight, format, kWidth, planes);
      for (size_t i = 0; i < planes.u.size(); ++i) {
        ASSERT_NEAR(planes.u[i], c.u, 1) << c.what << " format " << format;
        ASSERT_NEAR(planes.v[i], c.v, 1) << c.what << " format " << format;
      }

      std::fill(planes.y.begin(), planes.y.end(), c.y);
      std::fill(planes.u.begin(), planes.u.end(), c.u);
      std::fill(planes.v.begin(), planes.v.end(), c.v);
      const std::vector<uint8_t> back = ToRgb(planes, -kHeight, format, kWidth, rgb.size());
      for (int i = 0; i < kWidth * kHeight; ++i) {
        ASSERT_NEAR(back[i * bytes], c.blue, 3) << c.what << " format " << format;
        ASSERT_NEAR(back[i * bytes + 1], 0, 3) << c.what << " format " << format;
        ASSERT_NEAR(back[i * bytes + 2], c.red, 3) << c.what << " format " << format;
      }
    }
  }
}

// A picture of flat 2x2 blocks, each its own colour, in `format`, rows
// `width` pixels apart, its top row first or, for `bottomUp`, last.
std::vector<uint8_t> BlockPicture(int width, int height, bool bottomUp, int format, int bytes) {
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height * bytes);
  std::mt19937 random(41);
  std::vector<uint8_t> blocks(static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2) * 3);
  for (uint8_t& component : blocks) component = static_cast<uint8_t>(40 + random() % 176);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      const int pictureRow = bottomUp ? height - 1 - row : row;
      const uint8_t* bgr = &blocks[3 * ((pictureRow / 2) * ((width + 1) / 2) + x / 2)];
      uint8_t* pixel = &picture[static_cast<size_t>(row * width + x) * bytes];
      if (bytes >= 3) {
        std::copy_n(bgr, 3, pixel);
        if (bytes == 4) pixel[3] = 255;
        continue;
      }
      const int redShift = format == CORE_PIXFMT_RGB565 ? 11 : 10;
      const int greenBits = format == CORE_PIXFMT_RGB565 ? 6 : 5;
      const int word = (bgr[2] >> 3) << redShift | (bgr[1] >> (8 - greenBits)) << 5 | bgr[0] >> 3;
      pixel[0] = static_cast<uint8_t>(word);
      pixel[1] = static_cast<uint8_t>(word >> 8);
    }
  return picture;
}

// Blue, green and red of a pixel, 5- and 6-bit ones shifted to 8 bits.
std::array<int, 3> Components(const uint8_t* pixel, int format) {
  if (format == CORE_PIXFMT_RGB24 || format == CORE_PIXFMT_RGB32) return {pixel[0], pixel[1], pixel[2]};
  const int word = pixel[0] | pixel[1] << 8;
  if (format == CORE_PIXFMT_RGB565) return {(word & 0x1F) << 3, (word >> 5 & 0x3F) << 2, (word >> 11) << 3};
  return {(word & 0x1F) << 3, (word >> 5 & 0x1F) << 3, (word >> 10 & 0x1F) << 3};
}

// Odd sizes both ways at every kernel level, through planes of exactly
// (w + 1)/2 x (h + 1)/2 chroma samples first filled with a canary: every
// pixel, the last column and row included, comes back within rounding (one
// 5-bit step for the 16-bit formats), so each edge block got the chroma of
// the pixels it has.
TEST_F(ColorConverterRgbTest, OddSizesRoundTripAtEveryPixel) {
  struct Size {
    int width, height;
  };
  constexpr Size kSizes[] = {{15, 3}, {17, 5}, {1, 1}, {3, 1}};
  ForEachCpuLevel([&](KitCpuLevel level) {
    for (const int format : {CORE_PIXFMT_RGB555, CORE_PIXFMT_RGB565, CORE_PIXFMT_RGB24, CORE_PIXFMT_RGB32})
      for (const Size size : kSizes)
        for (const int height : {size.height, -size.height})
          for (const uint8_t canary : {0x00, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.width << " x " << height
                                            << ", level " << static_cast<int>(level) << ", canary " << int(canary));
            const int bytes = format == CORE_PIXFMT_RGB32 ? 4 : format == CORE_PIXFMT_RGB24 ? 3 : 2;
            const int tolerance = bytes == 2 ? 8 : 3;
            std::vector<uint8_t> rgb = BlockPicture(size.width, size.height, height > 0, format, bytes);
            const int chroma = (size.width + 1) / 2;
            Planes planes = Planes::Exact(size.width, size.height, {size.width, chroma, chroma});
            for (std::vector<uint8_t>* plane : {&planes.y, &planes.u, &planes.v})
              std::fill(plane->begin(), plane->end(), canary);
            FromRgb(rgb, height, format, size.width, planes);
            const std::vector<uint8_t> back = ToRgb(planes, height, format, size.width, rgb.size());
            for (int i = 0; i < size.width * size.height; ++i) {
              const std::array<int, 3> want = Components(&rgb[static_cast<size_t>(i) * bytes], format);
              const std::array<int, 3> got = Components(&back[static_cast<size_t>(i) * bytes], format);
              for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(got[c], want[c], tolerance) << "row " << i / size.width << ", column " << i % size.width;
            }
          }
  });
}

// The last column and the last row of an odd-sized source take their own
// chroma samples: each pixel is what the same picture padded to an even size
// gives there.
TEST_F(ColorConverterRgbTest, OddEdgesOfTheSourceTakeTheirOwnChroma) {
  Planes odd(7, 5, 3, 7, 4);
  FillRandom(odd.y, 31);
  FillRandom(odd.u, 32);
  FillRandom(odd.v, 33);
  Planes even(8, 6, 3, 8, 4);
  for (int row = 0; row < 6; ++row)
    for (int x = 0; x < 8; ++x) even.Y(row, x) = odd.Y(std::min(row, 4), std::min(x, 6));
  even.u = odd.u;
  even.v = odd.v;
  const std::vector<uint8_t> oddRgb = ToRgb(odd, -5, 9, 7, 7 * 5 * 4);
  const std::vector<uint8_t> evenRgb = ToRgb(even, -6, 9, 8, 8 * 6 * 4);
  for (int row = 0; row < 5; ++row)
    for (int x = 0; x < 7; ++x)
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(oddRgb[4 * (row * 7 + x) + c], evenRgb[4 * (row * 8 + x) + c]) << row << "," << x;
      }
}

}  // namespace
