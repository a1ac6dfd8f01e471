// Extended sequential mode: 12-bit samples, 16-bit tables, SOF1 and tables
// optimised for the picture; decoded by ffmpeg (this machine's djpeg is an
// 8-bit build and refuses 12-bit streams).
#include <gtest/gtest.h>

#include <vector>

#include "core/jpeg/jpeg_coder.h"
#include "jpeg_test_support.h"

namespace {

struct Planes12 {
  std::vector<uint16_t> data[3];
  BYTE* pointers[3] = {};
  int pitches[3] = {};
};

Planes12 MakePlanes12(int width, int height) {
  Planes12 planes;
  const int sizes[3][2] = {{width, height}, {(width + 1) / 2, (height + 1) / 2}, {(width + 1) / 2, (height + 1) / 2}};
  for (int i = 0; i < 3; ++i) {
    const auto base = TestPlane(sizes[i][0], sizes[i][1], i);
    for (size_t k = 0; k < base.size(); ++k)
      planes.data[i].push_back(static_cast<uint16_t>(base[k] * 16 + (k % 16)));  // all 12 bits used
    planes.pointers[i] = reinterpret_cast<BYTE*>(planes.data[i].data());
    planes.pitches[i] = sizes[i][0] * 2;
  }
  return planes;
}

std::vector<uint8_t> EncodeExtended(Planes12& planes, int width, int height, int optimise, int restart,
                                    int* status = nullptr) {
  CJpegCoder coder;
  coder.SetSource(planes.pointers, planes.pitches, width, height);
  coder.sourcePrecision = 12;
  EXPECT_EQ(coder.SetParams(90, JPEG_SAMPLING_420), 0);
  EXPECT_EQ(coder.UseExtendedMode(12, optimise), 0);
  coder.restartInterval = restart;
  VectorOutput output;
  const int result = EncodeWithCoder(coder, output);
  if (status != nullptr) *status = result;
  EXPECT_EQ(result, 0);
  return output.bytes;
}

TEST(JpegExtended, HeaderCarriesSof1And16BitTables) {
  Planes12 planes = MakePlanes12(32, 16);
  for (const int optimise : {0, 1}) {
    const auto stream = EncodeExtended(planes, 32, 16, optimise, 0);
    const auto sof = FindMarkers(stream, 0xC1);
    ASSERT_EQ(sof.size(), 1u);
    EXPECT_EQ(stream[sof[0] + 4], 12);
    const auto dqt = FindMarkers(stream, 0xDB);
    ASSERT_EQ(dqt.size(), 2u);
    EXPECT_EQ(stream[dqt[0] + 3], 131);
    EXPECT_EQ(stream[dqt[0] + 4], 0x10);
    EXPECT_EQ(stream[dqt[1] + 4], 0x11);
    const auto dht = FindMarkers(stream, 0xC4);
    ASSERT_EQ(dht.size(), optimise ? 6u : 4u);
    if (optimise) {
      const uint8_t expected[6] = {0x00, 0x10, 0x01, 0x11, 0x02, 0x12};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(stream[dht[i] + 4], expected[i]) << i;
      const auto sos = FindMarkers(stream, 0xDA);
      ASSERT_EQ(sos.size(), 1u);
      EXPECT_EQ(stream[sos[0] + 6], 0x00);
      EXPECT_EQ(stream[sos[0] + 8], 0x11);
      EXPECT_EQ(stream[sos[0] + 10], 0x22);
    }
  }
}

// At quality 90 the 12-bit luma stays well above 35 dB on this pattern; a
// broken 16-bit path (bytes misread, wrong level shift) lands far below.
TEST(JpegExtended, FfmpegDecodesTwelveBitStreams) {
  struct Case {
    int width, height, optimise, restart;
  };
  for (const Case c : {Case{48, 32, 0, 0}, Case{33, 17, 1, 0}, Case{64, 48, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " optimise " << c.optimise << " restart "
                                    << c.restart);
    Planes12 planes = MakePlanes12(c.width, c.height);
    const auto stream = EncodeExtended(planes, c.width, c.height, c.optimise, c.restart);
    const auto decoded = DecodeWithFfmpeg(stream, "gray16le", c.width, c.height, 1);
    ASSERT_TRUE(decoded.has_value());
    std::vector<int> expected;
    std::vector<int> actual;
    for (size_t i = 0; i < planes.data[0].size(); ++i) {
      expected.push_back(planes.data[0][i]);
      actual.push_back(decoded->samples[i] >> 4);  // 16-bit output of 12-bit samples
    }
    EXPECT_GT(Psnr(actual, expected, 4095), 35.0);
  }
}

// Optimised tables keep the whole picture's coefficients: a picture without
// rows needs none and codes an empty scan.
TEST(JpegExtended, APictureWithoutRowsCodesAnEmptyScan) {
  Planes12 planes = MakePlanes12(32, 2);
  for (const int optimise : {0, 1}) {
    int status = -100;
    const auto stream = EncodeExtended(planes, 32, 0, optimise, 0, &status);
    ASSERT_EQ(status, 0) << optimise;
    EXPECT_EQ(FindMarkers(stream, 0xDA).size(), 1u);
    EXPECT_EQ(FindMarkers(stream, 0xC4).size(), optimise ? 6u : 4u);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream.back(), 0xD9);
  }
}

TEST(JpegExtended, EightBitTablesAreRefusedByTheTransform) {
  Planes12 planes = MakePlanes12(16, 16);
  CJpegCoder coder;
  coder.SetSource(planes.pointers, planes.pitches, 16, 16);
  coder.sourcePrecision = 12;
  ASSERT_EQ(coder.SetParams(90, JPEG_SAMPLING_420), 0);
  coder.mode = JPEG_MODE_EXTENDED;  // tables left at 8 bits
  VectorOutput output;
  EXPECT_EQ(EncodeWithCoder(coder, output), JPEG_ERR_INTERNAL);
}

}  // namespace
