// Progressive mode: the scan plan, the per-scan Huffman tables, restarts,
// and streams that djpeg decodes back to the source.
#include <gtest/gtest.h>

#include <vector>

#include "core/jpeg/jpeg_coder.h"
#include "jpeg_test_support.h"

namespace {

struct ScanSetup {
  int components;  // 1: grey, 3: planar YCbCr 4:2:0
  int width, height, restart, quality;
};

struct Result {
  int status;
  std::vector<uint8_t> stream;
  std::vector<int> luma;  // the source's first plane
};

Result EncodeProgressive(const ScanSetup& setup) {
  const int chromaWidth = (setup.width + 1) / 2;
  const int chromaHeight = (setup.height + 1) / 2;
  std::vector<uint8_t> planes[3] = {TestPlane(setup.width, setup.height, 0),
                                    TestPlane(chromaWidth, chromaHeight, 1), TestPlane(chromaWidth, chromaHeight, 2)};
  BYTE* pointers[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  const int pitches[3] = {setup.width, chromaWidth, chromaWidth};
  CJpegCoder coder;
  coder.SetSource(pointers, pitches, setup.width, setup.height);
  const bool grey = setup.components == 1;
  if (grey) {
    coder.planar = 0;
    coder.sourceColor = JPEG_COLOR_GRAY;
  }
  Result result{};
  EXPECT_EQ(coder.SetParams(setup.quality, grey ? JPEG_SAMPLING_444 : JPEG_SAMPLING_420), 0);
  coder.mode = JPEG_MODE_PROGRESSIVE;
  coder.restartInterval = setup.restart;
  if (setup.components != 3) {
    coder.components = setup.components;
    coder.color = grey ? JPEG_COLOR_GRAY : JPEG_COLOR_UNKNOWN;
  }
  VectorOutput output;
  result.status = EncodeWithCoder(coder, output);
  result.stream = output.bytes;
  result.luma.assign(planes[0].begin(), planes[0].end());
  return result;
}

std::vector<uint8_t> DhtClassBytes(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> classes;
  for (const size_t at : FindMarkers(stream, 0xC4)) classes.push_back(stream[at + 4]);
  return classes;
}

TEST(JpegProgressive, OneComponentWritesSixScansAndFiveTables) {
  const Result result = EncodeProgressive({1, 40, 24, 0, 75});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(FindMarkers(result.stream, 0xC2).size(), 1u);
  EXPECT_EQ(FindMarkers(result.stream, 0xDA).size(), 6u);
  EXPECT_EQ(DhtClassBytes(result.stream), (std::vector<uint8_t>{0x00, 0x10, 0x10, 0x10, 0x10}));
  // No DHT between the fourth and the fifth scan (the DC refinement).
  const auto sos = FindMarkers(result.stream, 0xDA);
  const auto dht = FindMarkers(result.stream, 0xC4);
  EXPECT_LT(dht[3], sos[3]);
  EXPECT_GT(dht[4], sos[4]);
}

TEST(JpegProgressive, ThreeComponentsWriteTenScansAndElevenTables) {
  const Result result = EncodeProgressive({3, 48, 32, 0, 75});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(FindMarkers(result.stream, 0xDA).size(), 10u);
  EXPECT_EQ(DhtClassBytes(result.stream),
            (std::vector<uint8_t>{0x00, 0x01, 0x01, 0x10, 0x11, 0x11, 0x10, 0x10, 0x11, 0x11, 0x10}));
}

TEST(JpegProgressive, TwoComponentsHaveNoPlan) {
  const Result result = EncodeProgressive({2, 16, 16, 0, 75});
  EXPECT_EQ(result.status, JPEG_ERR_UNSUPPORTED);
  EXPECT_TRUE(result.stream.empty());
}

// As in baseline mode, a picture without rows is a stream of headers and
// empty scans; it holds no coefficients and so needs no coefficient memory.
TEST(JpegProgressive, APictureWithoutRowsWritesEveryScanEmpty) {
  for (const int components : {1, 3}) {
    const Result result = EncodeProgressive({components, 16, 0, 0, 75});
    ASSERT_EQ(result.status, 0) << components;
    const auto sof = FindMarkers(result.stream, 0xC2);
    ASSERT_EQ(sof.size(), 1u);
    EXPECT_EQ(result.stream[sof[0] + 5], 0);
    EXPECT_EQ(result.stream[sof[0] + 6], 0);
    EXPECT_EQ(FindMarkers(result.stream, 0xDA).size(), components == 1 ? 6u : 10u);
    EXPECT_EQ(result.stream[result.stream.size() - 2], 0xFF);
    EXPECT_EQ(result.stream.back(), 0xD9);
  }
}

TEST(JpegProgressive, RestartMarkersCountAgainInEachScan) {
  const Result result = EncodeProgressive({1, 32, 16, 3, 75});  // 8 blocks, a marker after every third
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(FindMarkers(result.stream, 0xD0).size(), 6u);
  EXPECT_EQ(FindMarkers(result.stream, 0xD1).size(), 6u);
  EXPECT_EQ(FindMarkers(result.stream, 0xD2).size(), 0u);
}

// As for baseline streams: at quality 75 the smooth pattern decodes well
// above 30 dB, while a wrong band, bit position or block order falls far
// below; at quality 100 the successive approximation must restore nearly
// every coefficient bit.
TEST(JpegProgressive, DjpegDecodesStreamsCloseToTheSource) {
  const ScanSetup setups[] = {{1, 40, 24, 0, 75}, {3, 48, 32, 0, 75}, {3, 33, 17, 0, 90},
                          {3, 50, 40, 2, 75}, {1, 27, 13, 5, 75}, {3, 64, 48, 0, 100}};
  for (const ScanSetup& setup : setups) {
    SCOPED_TRACE(testing::Message() << setup.components << " components " << setup.width << "x" << setup.height
                                    << " restart " << setup.restart << " q" << setup.quality);
    const Result result = EncodeProgressive(setup);
    ASSERT_EQ(result.status, 0);
    const auto decoded = DecodeWithDjpeg(result.stream, true);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, setup.width);
    ASSERT_EQ(decoded->height, setup.height);
    EXPECT_GT(Psnr(decoded->samples, result.luma, 255), setup.quality == 100 ? 45.0 : 30.0);
  }
}

}  // namespace
