#include <gtest/gtest.h>

#include <cstddef>

#include "tests/core/codec/mp3_encoder_suite.h"
#include "tests/core/codec/pcm_signals.h"

namespace {


TEST_F(Mp3Encoder, CollectsInputIntoWholeFrames) {
  const struct {
    int layer;
    int frameBytes;  // samples a frame x 2 channels x 2 bytes
  } cases[] = {{3, 1152 * 4}, {2, 1152 * 4}, {1, 384 * 4}};
  for (const auto& c : cases) {
    Mp3EncoderSettings settings = Stereo44k();
    settings.layer = c.layer;
    ASSERT_EQ(encoder_->Init(&settings), S_OK) << c.layer;
    const Bytes pcm = Sine(1000, 44100, 2, 0.5);
    const int first = c.frameBytes * 7 / 8;  // 4000 bytes of a layer III frame
    Result r = Call(pcm.data(), first);
    EXPECT_EQ(r.status, S_FALSE) << c.layer;
    EXPECT_EQ(r.taken, first) << c.layer;
    EXPECT_EQ(r.written, 0) << c.layer;
    r = Call(pcm.data() + first, first);
    EXPECT_EQ(r.status, S_OK) << c.layer;
    EXPECT_EQ(r.taken, c.frameBytes - first) << c.layer;
    EXPECT_GT(r.written, 0) << "the frame comes out on the call that completes it, layer " << c.layer;
    r = Call(pcm.data() + c.frameBytes, 2 * first - c.frameBytes);
    EXPECT_EQ(r.status, S_FALSE) << c.layer;
    EXPECT_EQ(r.taken, 2 * first - c.frameBytes) << c.layer;
    EXPECT_EQ(r.written, 0) << c.layer;
  }
}

// Layer III halves its frames below 32 kHz; layers I and II keep theirs.
TEST_F(Mp3Encoder, LowSampleRatesHaveHalfFrames) {
  const struct {
    int layer;
    int frameBytes;
  } cases[] = {{3, 576 * 4}, {2, 1152 * 4}, {1, 384 * 4}};
  for (const auto& c : cases) {
    const Mp3EncoderSettings settings = {CORE_SAMPLEFMT_S16, 2, 22050, 64000, 1, c.layer, 0, 0};
    ASSERT_EQ(encoder_->Init(&settings), S_OK) << c.layer;
    const Bytes pcm = Sine(500, 22050, 2, 0.3);
    EXPECT_EQ(Call(pcm.data(), c.frameBytes - 1).status, S_FALSE) << c.layer;
    const Result r = Call(pcm.data() + c.frameBytes - 1, 100);
    EXPECT_EQ(r.status, S_OK) << c.layer;
    EXPECT_EQ(r.taken, 1) << c.layer;
  }
}

// One channel is coded as a single channel whatever stereo mode was asked.
TEST_F(Mp3Encoder, OneChannelIsCodedAsSingleChannel) {
  for (int layer : {1, 2, 3}) {
    const Mp3EncoderSettings settings = {CORE_SAMPLEFMT_S16, 1, 48000, 64000, 2, layer, 0, 0};
    ASSERT_EQ(encoder_->Init(&settings), S_OK) << layer;
    const Bytes pcm = Sine(1000, 48000, 1, 0.1);
    const Result r = Call(pcm.data(), layer == 1 ? 768 : 2304);
    ASSERT_EQ(r.status, S_OK) << layer;
    ASSERT_GE(r.written, 4) << layer;
    EXPECT_EQ(out_[3] >> 6, 3) << "single channel mode, layer " << layer;
    EXPECT_EQ(4 - ((out_[1] >> 1) & 3), layer);
  }
}

TEST_F(Mp3Encoder, InitAnswers) {
  const struct {
    Mp3EncoderSettings settings;
    HRESULT expected;
  } cases[] = {
      {{CORE_SAMPLEFMT_U8, 2, 44100, 128000, 1, 3, 0, 0}, E_INVALIDARG},
      {{CORE_SAMPLEFMT_FLOAT, 2, 44100, 128000, 1, 3, 0, 0}, E_INVALIDARG},
      {{CORE_SAMPLEFMT_S16, 2, 44000, 128000, 1, 3, 0, 0}, E_FAIL},  // no such rate
      {{CORE_SAMPLEFMT_S16, 2, 44000, 128000, 1, 2, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44000, 128000, 1, 1, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 100000, 1, 1, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 100000, 1, 3, 0, 0}, E_FAIL},  // no such bit rate
      {{CORE_SAMPLEFMT_S16, 2, 44100, 999, 1, 3, 0, 0}, E_FAIL},     // 0 kbit/s
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128999, 1, 3, 0, 0}, S_OK},    // whole kilobits: 128
      {{CORE_SAMPLEFMT_S16, 2, 22050, 192000, 1, 3, 0, 0}, E_FAIL},  // above the low-rate table
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 4, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 0, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 2, 0}, E_FAIL},  // flag is 0 or 1
      {{CORE_SAMPLEFMT_S16, 3, 44100, 128000, 1, 3, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 0, 44100, 128000, 1, 3, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 1, 0, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 48000, 448000, 1, 1, 1, 0}, S_OK},    // layer I's highest rate
      {{CORE_SAMPLEFMT_S16, 2, 48000, 448000, 1, 2, 0, 0}, E_FAIL},  // not a layer II rate
      {{CORE_SAMPLEFMT_S16, 1, 24000, 256000, 0, 1, 0, 0}, S_OK},    // low-rate layer I table
      {{CORE_SAMPLEFMT_S16, 1, 24000, 256000, 0, 2, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 16000, 8000, 0, 2, 0, 0}, S_OK},
      // 32 kbit/s at 48 kHz: 32-byte layer I frames, too short for the
      // 36 bytes of header and allocation two channels take.
      {{CORE_SAMPLEFMT_S16, 2, 48000, 32000, 0, 1, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 1, 48000, 32000, 0, 1, 1, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 1}, E_FAIL},  // only option 0
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 1, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 9, 3, 0, 0}, S_OK},  // an odd stereo mode counts as 1
      {{CORE_SAMPLEFMT_S16, 1, 8000, 8000, 2, 3, 0, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 48000, 384000, 0, 2, 0, 0}, S_OK},
      // No standard defines layers I and II below 16 kHz.
      {{CORE_SAMPLEFMT_S16, 2, 11025, 64000, 0, 2, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 12000, 64000, 0, 2, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 1, 8000, 32000, 0, 2, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 1, 8000, 32000, 0, 1, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 1, 8000, 32000, 0, 3, 0, 0}, S_OK},
  };
  for (const auto& c : cases) {
    const Mp3EncoderSettings& s = c.settings;
    EXPECT_EQ(encoder_->Init(&s), c.expected) << s.sampleFormat << " " << s.channels << " " << s.sampleRate << " "
                                              << s.bitRate << " layer " << s.layer << " flag " << s.flag;
  }
  EXPECT_EQ(encoder_->Init(nullptr), E_INVALIDARG);
}

// The bit rate counts in whole kilobits: the frame header names the rate
// the rest of a thousand was dropped from, and the frame has its length.
TEST_F(Mp3Encoder, TheBitRateIsUsedInWholeKilobits) {
  const struct {
    int bitRate;
    int headerIndex;  // ISO/IEC 11172-3 layer II bit-rate index
  } cases[] = {{192000, 10}, {192999, 10}, {224500, 11}};
  for (const auto& c : cases) {
    const Mp3EncoderSettings settings = {CORE_SAMPLEFMT_S16, 2, 48000, c.bitRate, 0, 2, 0, 0};
    ASSERT_EQ(encoder_->Init(&settings), S_OK) << c.bitRate;
    const Bytes pcm = Sine(1000, 48000, 2, 0.1);
    const Result r = Call(pcm.data(), 4608);
    ASSERT_EQ(r.status, S_OK) << c.bitRate;
    ASSERT_GE(r.written, 4);
    EXPECT_EQ(out_[2] >> 4, c.headerIndex) << c.bitRate;
    EXPECT_EQ(r.written, 1152 / 8 * (c.bitRate / 1000 * 1000) / 48000) << c.bitRate;
  }
}

TEST_F(Mp3Encoder, EmptyAndNegativeInputTakeNothing) {
  for (int layer : {1, 2, 3}) {
    Mp3EncoderSettings settings = Stereo44k();
    settings.layer = layer;
    ASSERT_EQ(encoder_->Init(&settings), S_OK) << layer;
    for (int offered : {0, -5}) {
      const Result r = Call(nullptr, offered);
      EXPECT_EQ(r.status, S_FALSE) << layer;
      EXPECT_EQ(r.taken, 0) << layer;
      EXPECT_EQ(r.written, 0) << layer;
    }
  }
}

// The output must hold the longest frame at 128 kbit/s and 44.1 kHz with
// its padding slot: 418 bytes for layers II and III (plus 1024 bytes for
// layer III), (34 + 1) x 4 = 140 for layer I's four-byte slots. The buffers
// are exactly the capacity given, so a write past it shows under ASan.
TEST_F(Mp3Encoder, AFrameThatDoesNotFitStaysCollected) {
  const struct {
    int layer;
    int frameBytes;  // of PCM
    int capacity;    // the least the encoder takes
    int longest;     // frame
  } cases[] = {{3, 4608, 1442, 418}, {2, 4608, 418, 418}, {1, 1536, 140, 140}};
  for (const auto& c : cases) {
    Mp3EncoderSettings settings = Stereo44k();
    settings.layer = c.layer;
    ASSERT_EQ(encoder_->Init(&settings), S_OK);
    const Bytes pcm = Sine(1000, 44100, 2, 0.5);
    Result r = Call(pcm.data(), c.frameBytes, 10);
    EXPECT_EQ(r.status, E_FAIL) << c.layer;
    EXPECT_EQ(r.taken, c.frameBytes) << c.layer;
    r = Call(pcm.data() + c.frameBytes, 100, c.capacity - 1);
    EXPECT_EQ(r.status, E_FAIL) << c.layer;
    EXPECT_EQ(r.taken, 0) << "the failed frame is still collected, layer " << c.layer;
    r = Call(pcm.data() + c.frameBytes, 0, c.capacity);
    EXPECT_EQ(r.status, S_OK) << "the collected frame is encoded with no new input, layer " << c.layer;
    EXPECT_EQ(r.taken, 0) << c.layer;
    int padded = 0;
    for (std::size_t at = c.frameBytes; at + c.frameBytes <= pcm.size(); at += c.frameBytes) {
      r = Call(pcm.data() + at, c.frameBytes, c.capacity);
      EXPECT_EQ(r.status, S_OK) << c.layer;
      EXPECT_LE(r.written, c.longest) << c.layer;
      padded += r.written == c.longest;
    }
    EXPECT_GT(padded, 0) << "44.1 kHz frames are padded now and then, layer " << c.layer;
  }
}

TEST_F(Mp3Encoder, EncodeFailsWithoutASuccessfulInit) {
  const Bytes pcm = Sine(1000, 44100, 2, 0.1);
  auto expectRefused = [&](const char* state) {
    const Result r = Call(pcm.data(), 4608, 777);
    EXPECT_EQ(r.status, E_FAIL) << state;
    EXPECT_EQ(r.taken, 0) << state;
    EXPECT_EQ(r.written, 777) << state;
  };
  expectRefused("new");
  Mp3EncoderSettings bad = Stereo44k();
  bad.sampleRate = 44000;
  encoder_->Init(&bad);
  expectRefused("after a failed Init");
  const Mp3EncoderSettings good = Stereo44k();
  ASSERT_EQ(encoder_->Init(&good), S_OK);
  encoder_->Reset();
  expectRefused("after Reset");
}

}  // namespace
