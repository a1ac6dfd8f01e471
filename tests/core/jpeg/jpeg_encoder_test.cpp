// The JPEG encoder component: factory, reference counting, Init, Encode and
// the stream it writes, decoded by djpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/jpeg/jpeg_encoder.h"
#include "engine/base/com_references.h"
#include "engine/base/x_unknown.h"
#include "jpeg_test_support.h"
#include "support/interface_answers.h"

namespace {

struct EncoderHandle {
  EncoderHandle() : encoder(WithReference(static_cast<IJpegEncoder*>(CreateJpegEncoder(CORE_COMPONENT_VERSION)))) {}
  ~EncoderHandle() { SafeRelease(&encoder); }
  IJpegEncoder* encoder;
};

struct Source {
  std::vector<uint8_t> planes[3];
  BYTE* pointers[3] = {};
  int pitches[3] = {};
};

// Y, U, V planes with chroma halved (rounded up).
Source YuvSource(int width, int height) {
  Source source;
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  source.planes[0] = TestPlane(width, height, 0);
  source.planes[1] = TestPlane(chromaWidth, chromaHeight, 1);
  source.planes[2] = TestPlane(chromaWidth, chromaHeight, 2);
  for (int i = 0; i < 3; ++i) {
    source.pointers[i] = source.planes[i].data();
    source.pitches[i] = i == 0 ? width : chromaWidth;
  }
  return source;
}

// B, G, R pixels from three planes.
Source BgrSource(int width, int height) {
  Source source;
  const auto r = TestPlane(width, height, 0);
  const auto g = TestPlane(width, height, 3);
  const auto b = TestPlane(width, height, 5);
  source.planes[0].resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < r.size(); ++i) {
    source.planes[0][3 * i] = b[i];
    source.planes[0][3 * i + 1] = g[i];
    source.planes[0][3 * i + 2] = r[i];
  }
  source.pointers[0] = source.planes[0].data();
  source.pitches[0] = width * 3;
  return source;
}

std::vector<uint8_t> Encode(IJpegEncoder* encoder, Source& source, int quality, HRESULT* result = nullptr) {
  std::vector<uint8_t> out(1 << 22, 0xAA);
  int size = static_cast<int>(out.size());
  const HRESULT hr = encoder->Encode(source.pointers, source.pitches, out.data(), &size, quality);
  if (result != nullptr) *result = hr;
  if (hr != S_OK) return {};
  out.resize(size);
  return out;
}

TEST(JpegEncoderFactory, RefusesEveryOtherVersion) {
  for (const DWORD version : {CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0}})
    EXPECT_EQ(CreateJpegEncoder(version), nullptr) << version;
}

TEST(JpegEncoderFactory, CountsReferencesAndAnswersItsInterface) {
  const LONG before = XBaseObject::LiveObjectCount();
  auto* encoder = static_cast<IJpegEncoder*>(CreateJpegEncoder(CORE_COMPONENT_VERSION));
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(XBaseObject::LiveObjectCount(), before + 1);
  EXPECT_EQ(encoder->AddRef(), 1u);
  ExpectAnswersOnlyItsOwnInterface(encoder, IID_IJpegEncoder, IID_IColorConverter);
  EXPECT_EQ(encoder->Release(), 0u);
  EXPECT_EQ(XBaseObject::LiveObjectCount(), before);
}

TEST(JpegEncoder, RefusesOtherFormatsAndThenEncodesNothing) {
  EncoderHandle handle;
  EXPECT_EQ(handle.encoder->Init(CORE_PIXFMT_YV12, 16, 16), E_INVALIDARG);
  Source source = YuvSource(16, 16);
  BYTE out[16] = {};
  int size = 12345;
  EXPECT_EQ(handle.encoder->Encode(source.pointers, source.pitches, out, &size, 75), S_OK);
  EXPECT_EQ(size, 12345);
  EXPECT_EQ(out[0], 0);
  ASSERT_EQ(handle.encoder->Init(CORE_PIXFMT_RGB24, 16, 16), S_OK);
  EXPECT_EQ(handle.encoder->Reset(), S_OK);
  EXPECT_EQ(handle.encoder->Encode(source.pointers, source.pitches, out, &size, 75), S_OK);
  EXPECT_EQ(size, 12345);
}

TEST(JpegEncoder, QualityZeroAndFiftyGiveTheSameStream) {
  EncoderHandle handle;
  ASSERT_EQ(handle.encoder->Init(CORE_PIXFMT_RGB24, 16, 16), S_OK);
  Source source = BgrSource(16, 16);
  const auto fifty = Encode(handle.encoder, source, 50);
  ASSERT_FALSE(fifty.empty());
  EXPECT_EQ(Encode(handle.encoder, source, 0), fifty);
  EXPECT_NE(Encode(handle.encoder, source, 75), fifty);
}

TEST(JpegEncoder, HeightZeroWritesHeadersOnly) {
  EncoderHandle handle;
  ASSERT_EQ(handle.encoder->Init(CORE_PIXFMT_YUV420P, 32, 0), S_OK);
  Source source = YuvSource(32, 2);
  const auto stream = Encode(handle.encoder, source, 75);
  ASSERT_EQ(stream.size(), 625u);
  EXPECT_EQ(stream[0], 0xFF);
  EXPECT_EQ(stream[1], 0xD8);
  EXPECT_EQ(stream[623], 0xFF);
  EXPECT_EQ(stream[624], 0xD9);
  const auto sof = FindMarkers(stream, 0xC0);
  ASSERT_EQ(sof.size(), 1u);
  EXPECT_EQ(stream[sof[0] + 5], 0);
  EXPECT_EQ(stream[sof[0] + 6], 0);
}

TEST(JpegEncoder, FailuresLeaveTheSizeAlone) {
  struct Case {
    const char* name;
    int format, width, height, quality;
    bool nullPlane, zeroPitch;
    int capacity;
  };
  const Case cases[] = {
      {"zero width", CORE_PIXFMT_RGB24, 0, 16, 75, false, false, 1 << 20},
      {"negative quality", CORE_PIXFMT_RGB24, 16, 16, -1, false, false, 1 << 20},
      {"rgb pitch zero", CORE_PIXFMT_RGB24, 16, 16, 75, false, true, 1 << 20},
      {"null luma plane", CORE_PIXFMT_YUV420P, 16, 16, 75, true, false, 1 << 20},
      {"buffer too small", CORE_PIXFMT_YUV420P, 16, 16, 75, false, false, 650},
  };
  for (const Case& c : cases) {
    EncoderHandle handle;
    ASSERT_EQ(handle.encoder->Init(c.format, c.width, c.height), S_OK) << c.name;
    Source source = c.format == CORE_PIXFMT_RGB24 ? BgrSource(16, 16) : YuvSource(16, 16);
    if (c.nullPlane) source.pointers[0] = nullptr;
    if (c.zeroPitch) source.pitches[0] = 0;
    std::vector<uint8_t> out(static_cast<size_t>(c.capacity) + 16, 0xAA);
    int size = c.capacity;
    EXPECT_EQ(handle.encoder->Encode(source.pointers, source.pitches, out.data(), &size, c.quality), E_FAIL)
        << c.name;
    EXPECT_EQ(size, c.capacity) << c.name;
    EXPECT_EQ(out[static_cast<size_t>(c.capacity)], 0xAA) << c.name << ": wrote beyond the capacity";
    if (c.width == 0 || c.quality < 0) {
      EXPECT_EQ(out[0], 0xAA) << c.name << ": wrote before failing";
    }
  }
}

TEST(JpegEncoder, RedPixelsDecodeAsRed) {
  EncoderHandle handle;
  ASSERT_EQ(handle.encoder->Init(CORE_PIXFMT_RGB24, 16, 8), S_OK);
  Source source;
  source.planes[0].resize(16 * 8 * 3);
  for (size_t i = 0; i < source.planes[0].size(); i += 3) {
    source.planes[0][i] = 0;
    source.planes[0][i + 1] = 0;
    source.planes[0][i + 2] = 255;
  }
  source.pointers[0] = source.planes[0].data();
  source.pitches[0] = 48;
  const auto decoded = DecodeWithDjpeg(Encode(handle.encoder, source, 90), false);
  ASSERT_TRUE(decoded.has_value());
  for (size_t i = 0; i < decoded->samples.size(); i += 3) {
    EXPECT_GE(decoded->samples[i], 250);
    EXPECT_LE(decoded->samples[i + 1], 5);
    EXPECT_LE(decoded->samples[i + 2], 5);
  }
}

// djpeg decodes every stream, and the decoded picture stays close to the
// source. At quality 75 the IJG tables give well above 30 dB on this smooth
// pattern; a misplaced block, a swapped plane or broken padding drops far
// below that.
TEST(JpegEncoder, DjpegDecodesStreamsCloseToTheSource) {
  struct Case {
    int format, width, height, quality;
    double minimumPsnr;
  };
  const Case cases[] = {
      {CORE_PIXFMT_YUV420P, 64, 48, 75, 30.0}, {CORE_PIXFMT_YUV420P, 17, 9, 75, 30.0},
      {CORE_PIXFMT_YUV420P, 33, 17, 90, 33.0}, {CORE_PIXFMT_RGB24, 40, 24, 75, 30.0},
      {CORE_PIXFMT_RGB24, 17, 9, 75, 30.0},    {CORE_PIXFMT_RGB24, 31, 15, 100, 40.0},
      {CORE_PIXFMT_YUV420P, 1, 17, 75, 30.0},  {CORE_PIXFMT_YUV420P, 1, 2, 90, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height << " q" << c.quality);
    EncoderHandle handle;
    ASSERT_EQ(handle.encoder->Init(c.format, c.width, c.height), S_OK);
    Source source = c.format == CORE_PIXFMT_YUV420P ? YuvSource(c.width, c.height) : BgrSource(c.width, c.height);
    const auto stream = Encode(handle.encoder, source, c.quality);
    ASSERT_GT(stream.size(), 625u);
    EXPECT_EQ(stream[stream.size() - 2], 0xFF);
    EXPECT_EQ(stream.back(), 0xD9);
    std::vector<int> expected;
    std::optional<DecodedPicture> decoded;
    if (c.format == CORE_PIXFMT_YUV420P) {
      decoded = DecodeWithDjpeg(stream, true);  // the Y component as coded
      expected.assign(source.planes[0].begin(), source.planes[0].end());
    } else {
      decoded = DecodeWithDjpeg(stream, false);
      for (size_t i = 0; i < source.planes[0].size(); i += 3)
        for (const int k : {2, 1, 0}) expected.push_back(source.planes[0][i + k]);
    }
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
    EXPECT_GT(Psnr(decoded->samples, expected, 255), c.minimumPsnr);
  }
}

// The chroma of a 4:2:0 stream: the decoded colour picture against the one
// the source planes describe (JFIF equations, chroma repeated 2x2).
TEST(JpegEncoder, YuvChromaSurvivesTheRoundTrip) {
  const int width = 48;
  const int height = 32;
  EncoderHandle handle;
  ASSERT_EQ(handle.encoder->Init(CORE_PIXFMT_YUV420P, width, height), S_OK);
  Source source = YuvSource(width, height);
  const auto decoded = DecodeWithDjpeg(Encode(handle.encoder, source, 90), false);
  ASSERT_TRUE(decoded.has_value());
  std::vector<int> expected;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double luma = source.planes[0][y * width + x];
      const double cb = source.planes[1][(y / 2) * (width / 2) + x / 2] - 128.0;
      const double cr = source.planes[2][(y / 2) * (width / 2) + x / 2] - 128.0;
      for (const double value : {luma + 1.402 * cr, luma - 0.344136 * cb - 0.714136 * cr, luma + 1.772 * cb})
        expected.push_back(static_cast<int>(std::lround(std::fmin(255.0, std::fmax(0.0, value)))));
    }
  EXPECT_GT(Psnr(decoded->samples, expected, 255), 28.0);
}

}  // namespace
