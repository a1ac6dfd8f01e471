// The converter's RGB side: row order by the height's sign, pitches in
// pixels, round trips.
#include <algorithm>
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

// Odd sizes on both sides; exact-size planes and buffers under the sanitizer:
// into RGB the source holds (w + 1)/2 x (h + 1)/2 chroma samples, as decoders
// lay out an odd-sized picture; out of RGB the planes get w/2 x h/2 of them.
TEST_F(ColorConverterRgbTest, OddSizesStayInsideTheirPlanes) {
  for (const int format : {6, 7, 8, 9}) {
    const int bytes = format == 9 ? 4 : format == 8 ? 3 : 2;
    for (const int height : {5, -5}) {
      Planes source(7, 5, 3, 7, 4);
      FillRandom(source.y, 21);
      FillRandom(source.u, 22);
      FillRandom(source.v, 23);
      std::vector<uint8_t> rgb = ToRgb(source, height, format, 7, 7 * 5 * bytes);
      Planes planes = RandomPlanes(7, 5);
      FromRgb(rgb, height, format, 7, planes);
    }
  }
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
