// The coder below the component: parameters, geometry, the byte writer,
// padding, the transform and restart intervals.
#include <gtest/gtest.h>

#include <vector>

#include "core/jpeg/jpeg_coder.h"
#include "jpeg_test_support.h"

namespace {

void DescribeBgr(CJpegCoder& coder, std::vector<uint8_t>& pixels, int width, int height) {
  coder.sourcePlanes[0] = pixels.data();
  coder.sourcePitches[0] = width * 3;
  coder.width = width;
  coder.height = height;
  coder.planar = 0;
  coder.sourcePrecision = 8;
  coder.sourceColor = JPEG_COLOR_BGR;
  coder.sourceSampling = JPEG_SAMPLING_444;
}

TEST(JpegCoderGeometry, McuLayoutFollowsTheSampling) {
  struct Case {
    int width, height, sampling;
    int mcuWidth, mcuHeight, across, down, padColumns, padRows, units, coefficientBytes;
  };
  const Case cases[] = {
      {17, 9, JPEG_SAMPLING_444, 8, 8, 3, 2, 7, 7, 3, 3 * 3 * 128},
      {33, 16, JPEG_SAMPLING_420, 16, 16, 3, 1, 15, 0, 6, 2304},
      {20, 8, JPEG_SAMPLING_422, 16, 8, 2, 1, 12, 0, 4, 2 * 4 * 128},
  };
  for (const Case& c : cases) {
    CJpegCoder coder;
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 3);
    DescribeBgr(coder, pixels, c.width, c.height);
    ASSERT_EQ(coder.SetParams(0, c.sampling), 0);
    ASSERT_EQ(coder.AllocateBuffers(), 0);
    EXPECT_EQ(coder.mcuWidth, c.mcuWidth);
    EXPECT_EQ(coder.mcuHeight, c.mcuHeight);
    EXPECT_EQ(coder.mcusAcross, c.across);
    EXPECT_EQ(coder.mcusDown, c.down);
    EXPECT_EQ(coder.paddingColumns, c.padColumns);
    EXPECT_EQ(coder.paddingRows, c.padRows);
    EXPECT_EQ(coder.dataUnitsPerMcu, c.units);
    EXPECT_EQ(coder.coefficients.size, c.coefficientBytes);
  }
}

TEST(JpegCoderGeometry, ASecondPictureGetsBuffersOfItsSize) {
  CJpegCoder coder;
  std::vector<uint8_t> pixels(64 * 8 * 3);
  DescribeBgr(coder, pixels, 16, 8);
  ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
  ASSERT_EQ(coder.AllocateBuffers(), 0);
  EXPECT_EQ(coder.componentInfo[0].mcuRow.size, 16 * 8);
  DescribeBgr(coder, pixels, 64, 8);
  ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
  ASSERT_EQ(coder.AllocateBuffers(), 0);
  EXPECT_EQ(coder.componentInfo[0].mcuRow.size, 64 * 8);
  EXPECT_EQ(coder.coefficients.size, 8 * 3 * 128);
}

TEST(JpegCoderTables, QualityScalesTheStandardTables) {
  struct Case {
    int quality;
    int firstLuma, firstChroma;
    bool allOne, all255;
  };
  for (const Case c : {Case{0, 16, 17, false, false}, Case{50, 16, 17, false, false}, Case{75, 8, 9, false, false},
                       Case{100, 1, 1, true, false}, Case{150, 1, 1, true, false}, Case{1, 255, 255, false, true}}) {
    CJpegCoder coder;
    ASSERT_EQ(coder.SetParams(c.quality, JPEG_SAMPLING_444), 0) << c.quality;
    EXPECT_EQ(coder.quantTables[0].raw[0], c.firstLuma) << c.quality;
    EXPECT_EQ(coder.quantTables[1].raw[0], c.firstChroma) << c.quality;
    for (int t = 0; t < 2; ++t)
      for (const uint16_t value : coder.quantTables[t].raw) {
        EXPECT_TRUE(!c.allOne || value == 1) << c.quality;
        EXPECT_TRUE(!c.all255 || value == 255) << c.quality;
      }
  }
  CJpegCoder coder;
  EXPECT_EQ(coder.SetParams(-1, JPEG_SAMPLING_444), JPEG_ERR_INTERNAL);
  BYTE bits[16] = {};
  BYTE values[256] = {};
  EXPECT_EQ(InitStdHuffmanTable(&coder, 2, 0, bits, values), JPEG_ERR_PARAMS);
}

TEST(JpegCoderModes, UnknownModesAndColourPairsAreRefused) {
  std::vector<uint8_t> pixels(8 * 8 * 3);
  {
    CJpegCoder coder;
    DescribeBgr(coder, pixels, 8, 8);
    ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
    coder.mode = 7;
    VectorOutput output;
    EXPECT_EQ(EncodeWithCoder(coder, output), JPEG_ERR_PARAMS);
    EXPECT_TRUE(output.bytes.empty());
  }
  for (const int mode : {JPEG_MODE_BASELINE, JPEG_MODE_PROGRESSIVE, JPEG_MODE_EXTENDED}) {
    // Samples wider or narrower than the mode's buffers hold.
    CJpegCoder coder;
    DescribeBgr(coder, pixels, 8, 8);
    coder.sourcePrecision = mode == JPEG_MODE_EXTENDED ? 8 : 12;
    coder.sourceColor = JPEG_COLOR_RGB;
    ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
    coder.mode = mode;
    coder.color = JPEG_COLOR_RGB;
    VectorOutput output;
    EXPECT_EQ(EncodeWithCoder(coder, output), JPEG_ERR_PARAMS) << mode;
    EXPECT_TRUE(output.bytes.empty());
  }
  {
    CJpegCoder coder;
    DescribeBgr(coder, pixels, 8, 8);
    coder.sourceColor = JPEG_COLOR_CMYK;  // no conversion from CMYK to YCbCr
    ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
    VectorOutput output;
    EXPECT_EQ(EncodeWithCoder(coder, output), JPEG_ERR_UNSUPPORTED);
  }
}

TEST(JpegByteWriter, StagesBytesAndHandsThemOnInBlocks) {
  VectorOutput output;
  CJpegByteWriter writer;
  writer.Bind(&output);
  ASSERT_EQ(writer.Allocate(4096), 0);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(writer.PutByte(i), 0);
  EXPECT_TRUE(output.bytes.empty());
  EXPECT_EQ(writer.Flush(100), 0);  // full: writes out
  EXPECT_EQ(output.bytes.size(), 4096u);
  ASSERT_EQ(writer.PutWord(0x1234), 0);
  EXPECT_EQ(writer.position, 2);
  EXPECT_EQ(writer.Flush(100), 0);  // plenty free: nothing written
  EXPECT_EQ(output.writes, 1);
  for (int i = 2; i < 4096; ++i) ASSERT_EQ(writer.PutByte(0), 0);
  ASSERT_EQ(writer.PutByte(0x77), 0);  // the full buffer goes out first
  EXPECT_EQ(output.bytes.size(), 8192u);
  EXPECT_EQ(output.bytes[4096], 0x12);
  EXPECT_EQ(writer.position, 1);
  EXPECT_EQ(writer.buffer[0], 0x77);
  EXPECT_EQ(writer.total, 8192);
  output.limit = 0;
  EXPECT_EQ(writer.Flush(0), JPEG_ERR_WRITE);
  EXPECT_EQ(writer.position, 1);
  writer.position = 5000;
  EXPECT_EQ(writer.Flush(0), JPEG_ERR_BUFFER);
  writer.stream = nullptr;
}

TEST(JpegCoderPadding, PlanarEdgesAreReplicatedIntoTheMcuPadding) {
  const int size = 17;
  std::vector<uint8_t> luma(size * size), chroma(9 * 9);
  for (int i = 0; i < size * size; ++i) luma[i] = static_cast<uint8_t>(i % 251);
  for (int i = 0; i < 81; ++i) chroma[i] = static_cast<uint8_t>(i);
  BYTE* planes[3] = {luma.data(), chroma.data(), chroma.data()};
  const int pitches[3] = {size, 9, 9};
  CJpegCoder coder;
  coder.SetSource(planes, pitches, size, size);
  ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_420), 0);
  ASSERT_EQ(coder.AllocateBuffers(), 0);
  ASSERT_EQ(coder.CopyMcuRow(1), 0);  // the last MCU row: luma line 16, chroma line 8
  const CJpegComponentInfo& y = coder.componentInfo[0];
  const CJpegComponentInfo& cb = coder.componentInfo[1];
  ASSERT_EQ(y.subRowBytes, 32);
  for (int line = 0; line < 16; ++line)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(y.downsampled.data[line * 32 + x], luma[16 * size + (x < 17 ? x : 16)]) << line << "," << x;
  for (int line = 0; line < 8; ++line)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(cb.downsampled.data[line * 16 + x], chroma[8 * 9 + (x < 8 ? x : 7)]) << line << "," << x;
}

// Half of one column rounds down to none; the one chroma column the plane
// has is read and fills the line.
TEST(JpegCoderPadding, AOnePixelWidePlanarSourceKeepsItsChroma) {
  const uint8_t luma[3] = {10, 20, 30};
  const uint8_t cb[2] = {40, 50};
  const uint8_t cr[2] = {60, 70};
  BYTE* planes[3] = {const_cast<BYTE*>(luma), const_cast<BYTE*>(cb), const_cast<BYTE*>(cr)};
  const int pitches[3] = {1, 1, 1};
  CJpegCoder coder;
  coder.SetSource(planes, pitches, 1, 3);
  ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_420), 0);
  ASSERT_EQ(coder.AllocateBuffers(), 0);
  ASSERT_EQ(coder.CopyMcuRow(0), 0);
  for (int c = 1; c < 3; ++c) {
    const CJpegComponentInfo& info = coder.componentInfo[c];
    const uint8_t* plane = c == 1 ? cb : cr;
    for (int line = 0; line < 8; ++line)
      for (int x = 0; x < info.subRowBytes; ++x)
        EXPECT_EQ(info.downsampled.data[line * info.subRowBytes + x], plane[line < 1 ? line : 1])
            << c << ": " << line << "," << x;
  }
  EXPECT_EQ(coder.componentInfo[0].downsampled.data[2 * 16 + 15], 30);
  EXPECT_EQ(coder.componentInfo[0].downsampled.data[15 * 16 + 7], 30);
}

TEST(JpegCoderTransform, WhitePixelsGiveGreyChromaAndNoAcCoefficients) {
  std::vector<uint8_t> pixels(8 * 8 * 3, 255);
  CJpegCoder coder;
  DescribeBgr(coder, pixels, 8, 8);
  ASSERT_EQ(coder.SetParams(50, JPEG_SAMPLING_444), 0);
  ASSERT_EQ(coder.AllocateBuffers(), 0);
  ASSERT_EQ(coder.ConvertMcuRow(0), 0);
  ASSERT_EQ(coder.PadAndSubsampleMcuRow(0), 0);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(coder.componentInfo[0].downsampled.data[i], 255);
    EXPECT_EQ(coder.componentInfo[1].downsampled.data[i], 128);
    EXPECT_EQ(coder.componentInfo[2].downsampled.data[i], 128);
  }
  auto* units = reinterpret_cast<int16_t*>(coder.coefficients.data);
  ASSERT_EQ(coder.TransformMcuRow(units), 0);
  EXPECT_NEAR(units[0], 63.5, 0.5);  // DC 8 x 127 over 16: a tie
  EXPECT_EQ(units[64], 0);
  EXPECT_EQ(units[128], 0);
  for (int u = 0; u < 3; ++u)
    for (int k = 1; k < 64; ++k) EXPECT_EQ(units[u * 64 + k], 0);
}

TEST(JpegCoderRestart, MarkersFallBetweenIntervalsAndDjpegDecodesThem) {
  auto pixels = TestPlane(40 * 3, 8, 4);  // five MCUs in one row
  CJpegCoder coder;
  DescribeBgr(coder, pixels, 40, 8);
  ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
  coder.restartInterval = 2;
  VectorOutput output;
  ASSERT_EQ(EncodeWithCoder(coder, output), 0);
  const auto& stream = output.bytes;
  const auto dri = FindMarkers(stream, 0xDD);
  ASSERT_EQ(dri.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + static_cast<long>(dri[0]), stream.begin() + static_cast<long>(dri[0]) + 6),
            (std::vector<uint8_t>{0xFF, 0xDD, 0x00, 0x04, 0x00, 0x02}));
  // Right after the last DHT (AC table 1, 2 + 0xB5 bytes) and before the SOS.
  const auto dht = FindMarkers(stream, 0xC4);
  ASSERT_EQ(dht.size(), 4u);
  EXPECT_EQ(dri[0], dht.back() + 2 + 0xB5);
  ASSERT_EQ(FindMarkers(stream, 0xDA).size(), 1u);
  EXPECT_EQ(FindMarkers(stream, 0xDA)[0], dri[0] + 6);
  EXPECT_EQ(FindMarkers(stream, 0xD0).size(), 1u);
  EXPECT_EQ(FindMarkers(stream, 0xD1).size(), 1u);
  EXPECT_EQ(FindMarkers(stream, 0xD2).size(), 0u);
  EXPECT_LT(FindMarkers(stream, 0xD0)[0], FindMarkers(stream, 0xD1)[0]);
  const auto decoded = DecodeWithDjpeg(stream, false);
  ASSERT_TRUE(decoded.has_value());
  std::vector<int> expected;
  for (size_t i = 0; i < pixels.size(); i += 3)
    for (const int k : {2, 1, 0}) expected.push_back(pixels[i + k]);
  EXPECT_GT(Psnr(decoded->samples, expected, 255), 30.0);
}

}  // namespace
