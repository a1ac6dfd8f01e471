// Lossless mode: SOF3 streams that ffmpeg decodes back to exactly the source
// (djpeg 2.1 has no lossless decoder), restarts, the point transform and
// the per-component tables.
#include <gtest/gtest.h>

#include <vector>

#include "core/jpeg/jpeg_coder.h"
#include "jpeg_test_support.h"

namespace {

struct LosslessSetup {
  int components;  // 1: grey, 3: three interleaved components coded as they are
  int precision;   // 8, or 12 with 16-bit source samples
  int width, height, predictor, transform, optimise, restart;
};

struct Encoded {
  int status;
  std::vector<uint8_t> stream;
  std::vector<int> samples;  // the source, channels interleaved
};

Encoded EncodeLossless(const LosslessSetup& setup) {
  Encoded result{};
  const bool wide = setup.precision > 8;
  std::vector<uint8_t> pixels;
  const auto base = TestPlane(setup.width * setup.components, setup.height, 3);
  for (size_t i = 0; i < base.size(); ++i) {
    const int value = wide ? base[i] * 16 + static_cast<int>(i % 16) : base[i];
    result.samples.push_back(value);
    if (wide) {
      pixels.push_back(static_cast<uint8_t>(value & 0xFF));
      pixels.push_back(static_cast<uint8_t>(value >> 8));
    } else {
      pixels.push_back(static_cast<uint8_t>(value));
    }
  }
  CJpegCoder coder;
  coder.sourcePlanes[0] = pixels.data();
  coder.sourcePitches[0] = setup.width * setup.components * (wide ? 2 : 1);
  coder.width = setup.width;
  coder.height = setup.height;
  coder.sourcePrecision = setup.precision;
  coder.sourceColor = setup.components == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_UNKNOWN;
  EXPECT_EQ(coder.SetParams(0, JPEG_SAMPLING_444), 0);
  coder.components = setup.components;
  coder.color = coder.sourceColor;
  coder.restartInterval = setup.restart;
  EXPECT_EQ(coder.UseLosslessMode(setup.precision, setup.predictor, setup.transform, setup.optimise), 0);
  VectorOutput output;
  result.status = EncodeWithCoder(coder, output);
  result.stream = output.bytes;
  return result;
}

const char* PixelFormat(const LosslessSetup& setup) {
  if (setup.components == 1) return setup.precision > 8 ? "gray16le" : "gray";
  return "bgr24";  // ffmpeg hands three-component lossless pictures out as they are coded
}

TEST(JpegLossless, FfmpegRestoresEverySampleExactly) {
  std::vector<LosslessSetup> setups;
  for (int predictor = 1; predictor <= 7; ++predictor) setups.push_back({1, 8, 37, 21, predictor, 0, 0, 0});
  setups.push_back({1, 8, 40, 16, 4, 0, 1, 0});
  setups.push_back({1, 8, 24, 12, 6, 0, 0, 24});  // a restart at every row
  setups.push_back({1, 8, 24, 12, 7, 0, 1, 48});
  setups.push_back({1, 12, 33, 9, 4, 0, 1, 0});
  setups.push_back({3, 8, 20, 10, 1, 0, 1, 0});
  for (const LosslessSetup& setup : setups) {
    SCOPED_TRACE(testing::Message() << setup.components << " components, P " << setup.precision << ", predictor "
                                    << setup.predictor << ", optimise " << setup.optimise << ", restart "
                                    << setup.restart);
    const Encoded encoded = EncodeLossless(setup);
    ASSERT_EQ(encoded.status, 0);
    const auto decoded =
        DecodeWithFfmpeg(encoded.stream, PixelFormat(setup), setup.width, setup.height, setup.components);
    ASSERT_TRUE(decoded.has_value());
    std::vector<int> samples = decoded->samples;
    if (setup.components == 3)  // bgr24 lists the third component first
      for (size_t i = 0; i < samples.size(); i += 3) std::swap(samples[i], samples[i + 2]);
    if (setup.precision > 8)
      for (int& value : samples) value >>= 16 - setup.precision;
    EXPECT_EQ(samples, encoded.samples);
  }
}

TEST(JpegLossless, HeaderScanAndRestartLayout) {
  const Encoded encoded = EncodeLossless({3, 8, 16, 4, 5, 0, 1, 16});
  ASSERT_EQ(encoded.status, 0);
  const auto& s = encoded.stream;
  EXPECT_EQ(FindMarkers(s, 0xE0).size(), 0u);
  EXPECT_EQ(FindMarkers(s, 0xDB).size(), 0u);
  const auto sof = FindMarkers(s, 0xC3);
  ASSERT_EQ(sof.size(), 1u);
  EXPECT_EQ(s[sof[0] + 4], 8);
  // A lossless frame names no quantisation table: Tq is 0 for every component.
  EXPECT_EQ(Slice(s, sof[0] + 10, 9), (std::vector<uint8_t>{0, 0x11, 0, 1, 0x11, 0, 2, 0x11, 0}));
  const auto dht = FindMarkers(s, 0xC4);
  ASSERT_EQ(dht.size(), 3u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(s[dht[c] + 4], c);
  const auto sos = FindMarkers(s, 0xDA);
  ASSERT_EQ(sos.size(), 1u);
  // DC table c for component c; no AC table (Ta 0); predictor 5, Se 0, Ah 0, Al 0.
  EXPECT_EQ(Slice(s, sos[0] + 5, 9), (std::vector<uint8_t>{0, 0x00, 1, 0x10, 2, 0x20, 5, 0, 0}));
  EXPECT_EQ(FindMarkers(s, 0xD0).size(), 1u);  // rows 2, 3 and 4 each start a new interval
  EXPECT_EQ(FindMarkers(s, 0xD1).size(), 1u);
  EXPECT_EQ(FindMarkers(s, 0xD2).size(), 1u);
}

TEST(JpegLossless, PointTransformDropsLowBits) {
  const LosslessSetup setup{1, 8, 16, 8, 1, 2, 1, 0};
  const Encoded encoded = EncodeLossless(setup);
  ASSERT_EQ(encoded.status, 0);
  const auto decoded = DecodeWithFfmpeg(encoded.stream, "gray", setup.width, setup.height, 1);
  ASSERT_TRUE(decoded.has_value());
  for (size_t i = 0; i < encoded.samples.size(); ++i)
    EXPECT_EQ(decoded->samples[i] >> 2, encoded.samples[i] >> 2) << i;
}

// The standard tables SetParams installs give the chroma components DC
// table 1; the scan header still names no AC table.
TEST(JpegLossless, StandardTablesNameNoAcTableInTheScanHeader) {
  std::vector<uint8_t> pixels(8 * 4 * 3, 90);
  CJpegCoder coder;
  coder.sourcePlanes[0] = pixels.data();
  coder.sourcePitches[0] = 8 * 3;
  coder.width = 8;
  coder.height = 4;
  coder.sourcePrecision = 8;
  coder.sourceColor = JPEG_COLOR_RGB;
  ASSERT_EQ(coder.SetParams(0, JPEG_SAMPLING_444), 0);
  ASSERT_EQ(coder.UseLosslessMode(8, 1, 0, 0), 0);
  VectorOutput output;
  ASSERT_EQ(EncodeWithCoder(coder, output), 0);
  const auto sos = FindMarkers(output.bytes, 0xDA);
  ASSERT_EQ(sos.size(), 1u);
  EXPECT_EQ(Slice(output.bytes, sos[0] + 5, 6), (std::vector<uint8_t>{0, 0x00, 1, 0x10, 2, 0x10}));
  const auto sof = FindMarkers(output.bytes, 0xC3);
  ASSERT_EQ(sof.size(), 1u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(output.bytes[sof[0] + 12 + 3 * c], 0) << c;
}

// Restarts fall on row boundaries only; an interval that would put one
// inside a row (or never reach 0) is refused before anything is written.
TEST(JpegLossless, RestartIntervalsThatSplitRowsAreRefused) {
  for (const int restart : {17, 8, 24, 40, -16}) {
    const Encoded encoded = EncodeLossless({1, 8, 16, 4, 1, 0, 0, restart});
    EXPECT_EQ(encoded.status, JPEG_ERR_PARAMS) << restart;
    EXPECT_TRUE(encoded.stream.empty()) << restart;
  }
  EXPECT_EQ(EncodeLossless({1, 8, 16, 4, 1, 0, 0, 32}).status, 0);
}

TEST(JpegLossless, APictureWithoutRowsCodesAnEmptyScan) {
  for (const int optimise : {0, 1}) {
    const Encoded encoded = EncodeLossless({1, 8, 16, 0, 1, 0, optimise, 0});
    ASSERT_EQ(encoded.status, 0) << optimise;
    EXPECT_EQ(FindMarkers(encoded.stream, 0xDA).size(), 1u);
    ASSERT_GE(encoded.stream.size(), 2u);
    EXPECT_EQ(encoded.stream.back(), 0xD9);
  }
}

TEST(JpegLossless, BadParametersFailInThePrimitives) {
  EXPECT_EQ(EncodeLossless({1, 8, 8, 4, 8, 0, 0, 0}).status, JPEG_ERR_INTERNAL);   // predictor 8
  EXPECT_EQ(EncodeLossless({1, 8, 8, 4, 1, -1, 0, 0}).status, JPEG_ERR_INTERNAL);  // negative Pt
  EXPECT_EQ(EncodeLossless({1, 17, 8, 4, 1, 0, 0, 0}).status, JPEG_ERR_INTERNAL);   // precision 17
}

}  // namespace
