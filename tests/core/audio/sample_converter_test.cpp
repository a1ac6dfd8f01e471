#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/audio/audio_component_factories.h"
#include "core/audio/sample_converter_interface.h"
#include "support/sole_reference_test.h"
#include "kit/dsp/dispatch.h"

namespace {

// One sample in any format, as raw bytes.
struct Sample {
  int format;
  double value;  // U8 as 0..255, integers as themselves, floats as themselves
};

std::vector<unsigned char> Encode(Sample s) {
  std::vector<unsigned char> bytes(CoreSampleBytes(s.format));
  const auto put = [&](auto v) { std::memcpy(bytes.data(), &v, sizeof v); };
  switch (s.format) {
    case CORE_SAMPLEFMT_U8: put(static_cast<uint8_t>(s.value)); break;
    case CORE_SAMPLEFMT_S16: put(static_cast<int16_t>(s.value)); break;
    case CORE_SAMPLEFMT_S32: put(static_cast<int32_t>(s.value)); break;
    default: put(static_cast<float>(s.value)); break;
  }
  return bytes;
}

struct ConversionCase {
  Sample from;
  Sample to;
};

constexpr double k2p31 = 2147483648.0;

const ConversionCase kCases[] = {
    {{CORE_SAMPLEFMT_U8, 128}, {CORE_SAMPLEFMT_S16, 0}},
    {{CORE_SAMPLEFMT_U8, 128}, {CORE_SAMPLEFMT_S32, 0}},
    {{CORE_SAMPLEFMT_U8, 128}, {CORE_SAMPLEFMT_FLOAT, 0.0}},
    {{CORE_SAMPLEFMT_U8, 0}, {CORE_SAMPLEFMT_S16, -32768}},
    {{CORE_SAMPLEFMT_U8, 0}, {CORE_SAMPLEFMT_S32, -k2p31}},
    {{CORE_SAMPLEFMT_U8, 0}, {CORE_SAMPLEFMT_FLOAT, -1.0}},
    {{CORE_SAMPLEFMT_U8, 255}, {CORE_SAMPLEFMT_S16, 32512}},
    {{CORE_SAMPLEFMT_U8, 255}, {CORE_SAMPLEFMT_S32, 127.0 * 16777216}},
    {{CORE_SAMPLEFMT_U8, 255}, {CORE_SAMPLEFMT_FLOAT, 0.9921875}},
    {{CORE_SAMPLEFMT_S16, -1}, {CORE_SAMPLEFMT_U8, 127}},
    {{CORE_SAMPLEFMT_S16, 255}, {CORE_SAMPLEFMT_U8, 128}},
    {{CORE_SAMPLEFMT_S16, -32768}, {CORE_SAMPLEFMT_FLOAT, -1.0}},
    {{CORE_SAMPLEFMT_S16, -32768}, {CORE_SAMPLEFMT_S32, -k2p31}},
    {{CORE_SAMPLEFMT_S16, 32767}, {CORE_SAMPLEFMT_S32, 32767.0 * 65536}},
    {{CORE_SAMPLEFMT_S32, -1}, {CORE_SAMPLEFMT_S16, -1}},
    {{CORE_SAMPLEFMT_S32, k2p31 - 1}, {CORE_SAMPLEFMT_S16, 32767}},
    {{CORE_SAMPLEFMT_S32, k2p31 - 1}, {CORE_SAMPLEFMT_U8, 255}},
    {{CORE_SAMPLEFMT_S32, -k2p31}, {CORE_SAMPLEFMT_U8, 0}},
    {{CORE_SAMPLEFMT_S32, k2p31 - 1}, {CORE_SAMPLEFMT_FLOAT, 1.0}},
    {{CORE_SAMPLEFMT_FLOAT, 1.0}, {CORE_SAMPLEFMT_U8, 255}},
    {{CORE_SAMPLEFMT_FLOAT, 1.0}, {CORE_SAMPLEFMT_S16, 32767}},
    {{CORE_SAMPLEFMT_FLOAT, 1.0}, {CORE_SAMPLEFMT_S32, k2p31 - 1}},
    {{CORE_SAMPLEFMT_FLOAT, -1.0}, {CORE_SAMPLEFMT_U8, 0}},
    {{CORE_SAMPLEFMT_FLOAT, -1.0}, {CORE_SAMPLEFMT_S16, -32768}},
    {{CORE_SAMPLEFMT_FLOAT, -1.0}, {CORE_SAMPLEFMT_S32, -k2p31}},
    {{CORE_SAMPLEFMT_FLOAT, 2.0}, {CORE_SAMPLEFMT_U8, 255}},
    {{CORE_SAMPLEFMT_FLOAT, -3.0}, {CORE_SAMPLEFMT_U8, 0}},
    {{CORE_SAMPLEFMT_FLOAT, 0.5 / 128}, {CORE_SAMPLEFMT_U8, 128}},
    {{CORE_SAMPLEFMT_FLOAT, 1.5 / 128}, {CORE_SAMPLEFMT_U8, 130}},
    {{CORE_SAMPLEFMT_FLOAT, 2.5 / 32768}, {CORE_SAMPLEFMT_S16, 2}},
    {{CORE_SAMPLEFMT_FLOAT, -0.5}, {CORE_SAMPLEFMT_S32, -1073741824}},
};

class SampleConverterTest : public SoleReferenceTest<ISampleConverter, CreateSampleConverter> {
 protected:
  ISampleConverter* const converter_ = component_.get();
};

TEST_F(SampleConverterTest, ExampleValuesOnEveryCodePath) {
  for (KitCpuLevel level : {KitCpuLevel::Scalar, KitCpuLevel::SSE2, KitCpuLevel::AVX2}) {
    KitSelectKernels(level);
    for (const ConversionCase& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.from.format << ":" << c.from.value << " -> " << c.to.format);
      ASSERT_EQ(S_OK, converter_->Init(c.from.format, 1, c.to.format));
      const std::vector<unsigned char> in = Encode(c.from);
      std::vector<unsigned char> out(4, 0xEE);
      ASSERT_EQ(1, converter_->Convert(in.data(), 1, out.data()));
      out.resize(CoreSampleBytes(c.to.format));
      EXPECT_EQ(Encode(c.to), out);
    }
  }
  KitInitDispatch();
}

// Channels only multiply the count; a long run crosses the vector paths'
// whole blocks and their ragged end.
TEST_F(SampleConverterTest, ConvertsChannelsTimesFramesSamples) {
  constexpr int kChannels = 3;
  constexpr int kFrames = 37;
  std::vector<int16_t> in(kChannels * kFrames);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(i * 997 - 30000);
  std::vector<float> out(in.size() + 1, 42.0f);
  ASSERT_EQ(S_OK, converter_->Init(CORE_SAMPLEFMT_S16, kChannels, CORE_SAMPLEFMT_FLOAT));
  EXPECT_EQ(kFrames, converter_->Convert(in.data(), kFrames, out.data()));
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(in[i] / 32768.0f, out[i]) << i;
  EXPECT_EQ(42.0f, out.back());
}

TEST_F(SampleConverterTest, RefusedPairsReturnMinusOneAndWriteNothing) {
  const int pairs[][2] = {{CORE_SAMPLEFMT_S16, CORE_SAMPLEFMT_S16}, {CORE_SAMPLEFMT_U8, CORE_SAMPLEFMT_U8},
                          {CORE_SAMPLEFMT_FLOAT, CORE_SAMPLEFMT_FLOAT}, {1, 7}, {6, 2}};
  const int32_t in[2] = {1000, 2000};
  for (const auto& pair : pairs) {
    ASSERT_EQ(S_OK, converter_->Init(pair[0], 2, pair[1])) << pair[0] << "->" << pair[1];
    int32_t out[2] = {-5, -5};
    EXPECT_EQ(-1, converter_->Convert(in, 1, out));
    EXPECT_EQ(-5, out[0]);
  }
}

TEST_F(SampleConverterTest, InitRefusesNoFormatAndS24) {
  const int pairs[][2] = {{CORE_SAMPLEFMT_S24, CORE_SAMPLEFMT_S16}, {CORE_SAMPLEFMT_S16, CORE_SAMPLEFMT_S24},
                          {0, CORE_SAMPLEFMT_S16}, {CORE_SAMPLEFMT_S16, 0}};
  for (const auto& pair : pairs) {
    ASSERT_EQ(S_OK, converter_->Init(CORE_SAMPLEFMT_S16, 2, CORE_SAMPLEFMT_S32));
    EXPECT_EQ(E_INVALIDARG, converter_->Init(pair[0], 2, pair[1]));
    int16_t in[2] = {1, 2};
    int32_t out[2] = {-5, -5};
    EXPECT_EQ(-1, converter_->Convert(in, 1, out));  // the failed Init left it reset
    EXPECT_EQ(-5, out[0]);
  }
}

TEST_F(SampleConverterTest, EmptyOrMissingBuffersWriteNothingButReturnFrames) {
  int16_t in[4] = {1, 2, 3, 4};
  float out[4] = {9, 9, 9, 9};
  EXPECT_EQ(-1, converter_->Convert(in, 1, out));  // before any Init
  ASSERT_EQ(S_OK, converter_->Init(CORE_SAMPLEFMT_S16, 2, CORE_SAMPLEFMT_FLOAT));
  EXPECT_EQ(0, converter_->Convert(in, 0, out));
  EXPECT_EQ(-2, converter_->Convert(in, -2, out));
  EXPECT_EQ(2, converter_->Convert(nullptr, 2, out));
  EXPECT_EQ(2, converter_->Convert(in, 2, nullptr));
  // Negative channels and frames do not multiply into work.
  ASSERT_EQ(S_OK, converter_->Init(CORE_SAMPLEFMT_S16, -2, CORE_SAMPLEFMT_FLOAT));
  EXPECT_EQ(-2, converter_->Convert(in, -2, out));
  EXPECT_EQ(9.0f, out[0]);
  EXPECT_EQ(S_OK, converter_->Reset());
  EXPECT_EQ(-1, converter_->Convert(in, 1, out));
}

// No frames, or no buffer on either side, is no work for any pair; the
// result is still the frame count.
TEST_F(SampleConverterTest, EverySupportedPairWritesNothingWithoutWork) {
  const int formats[] = {CORE_SAMPLEFMT_U8, CORE_SAMPLEFMT_S16, CORE_SAMPLEFMT_S32, CORE_SAMPLEFMT_FLOAT};
  const unsigned char in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int from : formats) {
    for (int to : formats) {
      if (from == to) continue;
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      ASSERT_EQ(S_OK, converter_->Init(from, 2, to));
      unsigned char out[16];
      std::memset(out, 0xA5, sizeof out);
      EXPECT_EQ(0, converter_->Convert(in, 0, out));
      EXPECT_EQ(-4, converter_->Convert(in, -4, out));
      EXPECT_EQ(2, converter_->Convert(nullptr, 2, out));
      for (unsigned char byte : out) ASSERT_EQ(0xA5, byte);
      EXPECT_EQ(2, converter_->Convert(in, 2, nullptr));
      // And a real call writes exactly channels x frames samples.
      EXPECT_EQ(1, converter_->Convert(in, 1, out));
      const std::size_t written = 2 * static_cast<std::size_t>(CoreSampleBytes(to));
      EXPECT_EQ(0xA5, out[written]);
    }
  }
}

}  // namespace
