// The marker segments of the encoder's stream, byte by byte.
#include <gtest/gtest.h>

#include <vector>

#include "core/jpeg/jpeg_encoder.h"
#include "jpeg_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes EncodeFlat(int format, int width, int height, int quality) {
  auto* encoder = static_cast<IJpegEncoder*>(CreateJpegEncoder(CORE_COMPONENT_VERSION));
  encoder->AddRef();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3, 128);
  BYTE* planes[3] = {pixels.data(), pixels.data(), pixels.data()};
  int pitches[3] = {format == CORE_PIXFMT_RGB24 ? width * 3 : width, width / 2, width / 2};
  Bytes out(1 << 20);
  int size = static_cast<int>(out.size());
  EXPECT_EQ(encoder->Init(format, width, height), S_OK);
  EXPECT_EQ(encoder->Encode(planes, pitches, out.data(), &size, quality), S_OK);
  encoder->Release();
  out.resize(size);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(JpegHeader, SegmentsOfA444PictureAtQualityZero) {
  const Bytes stream = EncodeFlat(CORE_PIXFMT_RGB24, 16, 16, 0);
  EXPECT_EQ(Slice(stream, 0, 2), (Bytes{0xFF, 0xD8}));
  EXPECT_EQ(Slice(stream, 2, 18),
            (Bytes{0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Slice(stream, 20, 13), (Bytes{0xFF, 0xDB, 0x00, 0x43, 0x00, 0x10, 0x0B, 0x0C, 0x0E, 0x0C, 0x0A, 0x10, 0x0E}));
  EXPECT_EQ(Slice(stream, 89, 8), (Bytes{0xFF, 0xDB, 0x00, 0x43, 0x01, 0x11, 0x12, 0x12}));
  EXPECT_EQ(Slice(stream, 158, 19), (Bytes{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x00, 0x11, 0x00,
                                           0x01, 0x11, 0x01, 0x02, 0x11, 0x01}));
  EXPECT_EQ(Slice(stream, 177, 33),
            Concat({{0xFF, 0xC4, 0x00, 0x1F, 0x00}, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}));
  EXPECT_EQ(Slice(stream, 210, 5), (Bytes{0xFF, 0xC4, 0x00, 0xB5, 0x10}));
  EXPECT_EQ(Slice(stream, 393, 5), (Bytes{0xFF, 0xC4, 0x00, 0x1F, 0x01}));
  EXPECT_EQ(Slice(stream, 426, 5), (Bytes{0xFF, 0xC4, 0x00, 0xB5, 0x11}));
  EXPECT_EQ(Slice(stream, 609, 14), (Bytes{0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x01, 0x11, 0x02, 0x11, 0x00, 0x3F, 0x00}));
  EXPECT_EQ(FindMarkers(stream, 0xDD).size(), 0u);  // no restart interval
  EXPECT_EQ(Slice(stream, stream.size() - 2, 2), (Bytes{0xFF, 0xD9}));
}

TEST(JpegHeader, FrameHeaderOfA420Picture) {
  const Bytes stream = EncodeFlat(CORE_PIXFMT_YUV420P, 352, 288, 75);
  EXPECT_EQ(Slice(stream, 158, 19), (Bytes{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x20, 0x01, 0x60, 0x03, 0x00, 0x22, 0x00,
                                           0x01, 0x11, 0x01, 0x02, 0x11, 0x01}));
  // Quality 75 halves the first values of both tables.
  EXPECT_EQ(stream[25], 8);
  EXPECT_EQ(stream[94], 9);
}

TEST(JpegHeader, ApplicationSegmentFollowsTheFrameColour) {
  struct Case {
    int color;
    uint8_t marker;  // 0: none
  };
  for (const Case c : {Case{JPEG_COLOR_YCBCR, 0xE0}, Case{JPEG_COLOR_BGR, 0}, Case{JPEG_COLOR_RGB, 0xEE}}) {
    std::vector<uint8_t> pixels(8 * 8 * 3, 100);
    CJpegCoder coder;
    coder.sourcePlanes[0] = pixels.data();
    coder.sourcePitches[0] = 24;
    coder.width = coder.height = 8;
    coder.sourcePrecision = 8;
    coder.sourceColor = JPEG_COLOR_RGB;
    ASSERT_EQ(coder.SetParams(75, JPEG_SAMPLING_444), 0);
    coder.color = c.color;
    VectorOutput output;
    coder.writer.Bind(&output);
    ASSERT_EQ(coder.WriteHeader(), 0);
    ASSERT_GE(output.bytes.size(), 4u);
    EXPECT_EQ(output.bytes[2] == 0xFF && output.bytes[3] == 0xDB ? 0 : output.bytes[3], c.marker) << c.color;
    if (c.marker == 0xEE) {
      EXPECT_EQ(Slice(output.bytes, 2, 16), (Bytes{0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0x00, 0x64, 0, 0, 0, 0, 0}));
    }
  }
}

}  // namespace
