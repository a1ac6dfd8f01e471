// The converter's own YUV routines, exactly, and their plane mapping through
// the converter.
#include "color_converter_fixture.h"

namespace {

// Packed rows whose every byte tells its row and position.
std::vector<uint8_t> PackedPicture(int width, int height) {
  std::vector<uint8_t> packed(static_cast<size_t>(width / 2) * 4 * height);
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<uint8_t>(i);
  return packed;
}

TEST(ColorRoutines, Yuy2ChromaComesFromTheSecondLineOfEachPair) {
  for (const int height : {4, 3}) {
    const std::vector<uint8_t> packed = PackedPicture(4, height);
    Planes planes(4, height, (height + 1) / 2, 4, 2);
    ConvertYuy2ToYuv420(planes.y.data(), planes.u.data(), planes.v.data(), packed.data(), 4, height, 4, 2, 2);
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(planes.Y(row, x), packed[row * 8 + (x / 2) * 4 + (x % 2) * 2]);
    }
    const int sourceRows[2] = {1, height == 4 ? 3 : 2};
    for (int chromaRow = 0; chromaRow < 2; ++chromaRow) {
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(planes.U(chromaRow, j), packed[sourceRows[chromaRow] * 8 + 4 * j + 1]) << height;
        EXPECT_EQ(planes.V(chromaRow, j), packed[sourceRows[chromaRow] * 8 + 4 * j + 3]) << height;
      }
    }
  }
}

// Odd heights, both signs, into exact (height + 1)/2-row planes.
TEST(ColorRoutines, PackedRoutinesStayInsideTheirChromaRows) {
  for (const int height : {3, -3, 5, -5}) {
    const int rows = std::abs(height);
    const std::vector<uint8_t> packed = PackedPicture(6, rows);
    Planes planes(6, rows, (rows + 1) / 2, 6, 3);
    ConvertUyvyToYuv420(planes.y.data(), planes.u.data(), planes.v.data(), packed.data(), 6, height, 6, 3, 3);
    std::vector<uint8_t> back(packed.size(), 0);
    ConvertYuv420ToUyvy(back.data(), 6, planes.y.data(), planes.u.data(), planes.v.data(), 6, 3, 3, 6, height);
    // Luma survives; the chroma of each pair of lines is one line's.
    for (int row = 0; row < rows; ++row)
      for (int b = 1; b < 12; b += 2) ASSERT_EQ(back[row * 12 + b], packed[row * 12 + b]) << height;
  }
}

// At an odd size the planes' last column and row, which the one-buffer
// source does not hold, repeat the samples beside them; where it holds none
// they are black.
TEST(ColorRoutines, OddEdgesOfThePlanesRepeatTheSamplesBesideThem) {
  struct Case {
    bool packed;
    int width, height;
    std::vector<uint8_t> y, u, v;  // expected planes, rows of width and (width + 1)/2
  };
  // Sources count up from 0: planar Y then U then V; packed Y0 U Y1 V pairs.
  const Case cases[] = {
      {false, 5, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {15, 16, 16, 15, 16, 16},
       {17, 18, 18, 17, 18, 18}},
      {true, 5, 3, {0, 2, 4, 6, 6, 8, 10, 12, 14, 14, 16, 18, 20, 22, 22}, {9, 13, 13, 17, 21, 21},
       {11, 15, 15, 19, 23, 23}},
      {false, 3, 1, {0, 1, 2}, {128, 128}, {128, 128}},
      {true, 1, 1, {16}, {128}, {128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.packed ? "packed " : "planar ") << c.width << "x" << c.height);
    const size_t bytes = c.packed ? static_cast<size_t>(c.width / 2) * 4 * c.height
                                  : static_cast<size_t>(c.width) * c.height + 2 * (c.width / 2) * (c.height / 2);
    std::vector<uint8_t> source(bytes);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
    const int chroma = (c.width + 1) / 2;
    Planes planes(c.width, c.height, (c.height + 1) / 2, c.width, chroma);
    const auto convert = c.packed ? ConvertYuy2ToYuv420 : CopyYuv420Planar;
    convert(planes.y.data(), planes.u.data(), planes.v.data(), source.data(), c.width, c.height, c.width, chroma,
            chroma);
    EXPECT_EQ(planes.y, c.y);
    EXPECT_EQ(planes.u, c.u);
    EXPECT_EQ(planes.v, c.v);
  }
}

TEST(ColorRoutines, Yuv420ToYuy2SharesEachChromaRowBetweenTwoRows) {
  Planes planes(5, 4, 2, 5, 2);
  FillRandom(planes.y, 31);
  FillRandom(planes.u, 32);
  FillRandom(planes.v, 33);
  constexpr int kPitch = 7;  // pixels of two bytes
  std::vector<uint8_t> packed(2 * kPitch * 4, 0xEE);
  ConvertYuv420ToYuy2(packed.data(), kPitch, planes.y.data(), planes.u.data(), planes.v.data(), 5, 2, 2, 5, 4);
  for (int row = 0; row < 4; ++row) {
    const uint8_t* out = &packed[row * 2 * kPitch];
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(out[4 * j], planes.Y(row, 2 * j));
      EXPECT_EQ(out[4 * j + 1], planes.U(row / 2, j));
      EXPECT_EQ(out[4 * j + 2], planes.Y(row, 2 * j + 1));
      EXPECT_EQ(out[4 * j + 3], planes.V(row / 2, j));
    }
    for (int b = 8; b < 2 * kPitch; ++b) EXPECT_EQ(out[b], 0xEE) << "odd column or padding written";
  }
}

TEST(ColorRoutines, CopyYuv420PlanarReadsExactlyTheBuffer) {
  std::vector<uint8_t> buffer(24 + 6 + 6);  // exact size: the sanitizer sees any over-read
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i);
  for (const int height : {4, -4}) {
    Planes planes(6, 4);
    CopyYuv420Planar(planes.y.data(), planes.u.data(), planes.v.data(), buffer.data(), 6, height, 6, 3, 3);
    for (int row = 0; row < 4; ++row) {
      const int target = height > 0 ? row : 3 - row;
      for (int x = 0; x < 6; ++x) EXPECT_EQ(planes.Y(target, x), buffer[row * 6 + x]);
    }
    for (int row = 0; row < 2; ++row) {
      const int target = height > 0 ? row : 1 - row;
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(planes.U(target, j), buffer[24 + row * 3 + j]);
        EXPECT_EQ(planes.V(target, j), buffer[30 + row * 3 + j]);
      }
    }
  }
}

TEST(ColorRoutines, PackYuv420PlanesWritesYThenBothChromaPlanes) {
  Planes planes(4, 4);
  FillRandom(planes.y, 41);
  FillRandom(planes.u, 42);
  FillRandom(planes.v, 43);
  std::vector<uint8_t> buffer(16 + 4 + 4);
  PackYuv420Planes(buffer.data(), 4, planes.y.data(), planes.v.data(), planes.u.data(), 4, 2, 2, 4, -4);
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(buffer[row * 4 + x], planes.Y(3 - row, x));
  for (int row = 0; row < 2; ++row)
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(buffer[16 + row * 2 + j], planes.V(1 - row, j));
      EXPECT_EQ(buffer[20 + row * 2 + j], planes.U(1 - row, j));
    }
}

// Through the converter: every one-buffer YUV format and back gives the
// planes again, and each format's bytes sit where its layout says.
struct YuvFormatCase {
  int format;
  int uOffset;  // first U byte of the buffer (chroma plane start for planar)
  int vOffset;
};

class ColorConverterYuvTest : public ColorConverterTest, public ::testing::WithParamInterface<YuvFormatCase> {};

TEST_P(ColorConverterYuvTest, RoundTripsAndPlacesChroma) {
  const YuvFormatCase& c = GetParam();
  Planes planes(4, 2);
  FillRandom(planes.y, 51);
  FillRandom(planes.u, 52);
  FillRandom(planes.v, 53);
  std::vector<uint8_t> buffer(16, 0);
  BYTE* bufferPlanes[1] = {buffer.data()};
  int bufferPitches[1] = {4};
  ASSERT_EQ(converter_->Init(10, 4, 2, c.format), S_OK);
  ASSERT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), S_OK);
  EXPECT_EQ(buffer[c.uOffset], planes.u[0]);
  EXPECT_EQ(buffer[c.vOffset], planes.v[0]);
  Planes back(4, 2);
  ASSERT_EQ(converter_->Init(c.format, 4, 2, 10), S_OK);
  ASSERT_EQ(converter_->Convert(bufferPlanes, bufferPitches, back.Addresses(), back.pitch), S_OK);
  EXPECT_EQ(back.y, planes.y);
  EXPECT_EQ(back.u, planes.u);
  EXPECT_EQ(back.v, planes.v);
}

INSTANTIATE_TEST_SUITE_P(Formats, ColorConverterYuvTest,
                         ::testing::Values(YuvFormatCase{CORE_PIXFMT_YV12, 10, 8}, YuvFormatCase{CORE_PIXFMT_I420, 8, 10},
                                           YuvFormatCase{CORE_PIXFMT_YUY2, 1, 3}, YuvFormatCase{CORE_PIXFMT_YVYU, 3, 1},
                                           YuvFormatCase{CORE_PIXFMT_UYVY, 0, 2}));

// A chroma pitch of 0 on the three-plane side of a one-buffer YUV
// conversion takes the pitch callers could rely on before: writing, half of
// pitch 0; reading plane 2, pitch 1.
TEST_P(ColorConverterYuvTest, ZeroChromaPitchesFollowPitchZeroOrOne) {
  const YuvFormatCase& c = GetParam();
  Planes planes(4, 4, 2, 8, 4);
  FillRandom(planes.y, 71);
  FillRandom(planes.u, 72);
  FillRandom(planes.v, 73);
  int readPitches[3] = {8, 4, 0};
  std::vector<uint8_t> buffer(32, 0);
  BYTE* bufferPlanes[1] = {buffer.data()};
  int bufferPitches[1] = {4};
  ASSERT_EQ(converter_->Init(10, 4, 4, c.format), S_OK);
  ASSERT_EQ(converter_->Convert(planes.Addresses(), readPitches, bufferPlanes, bufferPitches), S_OK);
  Planes back(4, 4, 2, 8, 4);
  int writePitches[3] = {8, 0, 0};
  ASSERT_EQ(converter_->Init(c.format, 4, 4, 10), S_OK);
  ASSERT_EQ(converter_->Convert(bufferPlanes, bufferPitches, back.Addresses(), writePitches), S_OK);
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(back.Y(row, x), planes.Y(row, x)) << row << "," << x;
  for (int row = 0; row < 2; ++row)
    for (int j = 0; j < 2; ++j) {
      ASSERT_EQ(back.U(row, j), planes.U(row, j)) << row << "," << j;
      ASSERT_EQ(back.V(row, j), planes.V(row, j)) << row << "," << j;
    }
}

TEST_F(ColorConverterTest, NegativeHeightFlipsTheOneBufferSide) {
  Planes planes(4, 4);
  FillRandom(planes.y, 61);
  std::vector<uint8_t> buffer(24, 0);
  BYTE* bufferPlanes[1] = {buffer.data()};
  int bufferPitches[1] = {4};
  ASSERT_EQ(converter_->Init(10, 4, -4, CORE_PIXFMT_I420), S_OK);
  ASSERT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), S_OK);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(buffer[x], planes.Y(3, x));
}

}  // namespace
