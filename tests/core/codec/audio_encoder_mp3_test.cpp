#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/codec/audio_encoder_mp3.h"
#include "support/component_ref.h"
#include "tests/core/codec/encoder_test_pictures.h"
#include "tests/core/codec/scratch_suite.h"

namespace {

constexpr int kRoomy = 8192;  // above any frame's bound

Mp3EncoderSettings Stereo44k() { return {CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 0}; }

// Interleaved 16-bit PCM of a sine on every channel.
Bytes Sine(double hertz, int sampleRate, int channels, double seconds) {
  const int frames = static_cast<int>(sampleRate * seconds);
  Bytes pcm(static_cast<std::size_t>(frames) * channels * 2);
  for (int i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hertz * i / sampleRate));
    for (int channel = 0; channel < channels; ++channel) {
      const std::size_t at = (static_cast<std::size_t>(i) * channels + channel) * 2;
      pcm[at] = static_cast<std::uint8_t>(sample & 0xFF);
      pcm[at + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
  }
  return pcm;
}

// The frequency of the first channel of 16-bit PCM from its rising zero
// crossings, skipping the first and last tenth.
double SineFrequency(const Bytes& pcm, int sampleRate, int channels) {
  const std::size_t frames = pcm.size() / (2 * channels);
  auto sample = [&](std::size_t i) {
    return static_cast<std::int16_t>(pcm[i * channels * 2] | pcm[i * channels * 2 + 1] << 8);
  };
  const std::size_t first = frames / 10, last = frames - frames / 10;
  int rising = 0;
  for (std::size_t i = first + 1; i < last; ++i) rising += sample(i - 1) < 0 && sample(i) >= 0;
  return rising * static_cast<double>(sampleRate) / static_cast<double>(last - first);
}

class Mp3Encoder : public ScratchSuite {
 protected:
  struct Result {
    HRESULT status;
    int taken;
    int written;
  };
  Result Call(const BYTE* pcm, int offered, int capacity = kRoomy) {
    out_.assign(static_cast<std::size_t>(std::max(capacity, 0)), 0);
    int inBytes = offered, outBytes = capacity;
    const HRESULT status = encoder_->Encode(pcm, &inBytes, out_.data(), &outBytes);
    return {status, inBytes, outBytes};
  }

  ComponentRef<IAudioEncoder_MP3> encoder_ = MakeComponent<IAudioEncoder_MP3>(&CreateAudioEncoder_MP3);
  Bytes out_;
};

TEST_F(Mp3Encoder, CollectsInputIntoWholeFrames) {
  const Mp3EncoderSettings settings = Stereo44k();
  ASSERT_EQ(encoder_->Init(&settings), S_OK);
  const Bytes pcm = Sine(1000, 44100, 2, 0.5);
  Result r = Call(pcm.data(), 4000);
  EXPECT_EQ(r.status, S_FALSE);
  EXPECT_EQ(r.taken, 4000);
  EXPECT_EQ(r.written, 0);
  r = Call(pcm.data() + 4000, 4000);  // 1152 x 2 x 2 = 4608 bytes a frame
  EXPECT_EQ(r.status, S_OK);
  EXPECT_EQ(r.taken, 608);
  r = Call(pcm.data() + 4608, 3392);
  EXPECT_EQ(r.status, S_FALSE);
  EXPECT_EQ(r.taken, 3392);
  EXPECT_EQ(r.written, 0);
}

TEST_F(Mp3Encoder, LowSampleRatesHaveHalfFrames) {
  const Mp3EncoderSettings settings = {CORE_SAMPLEFMT_S16, 2, 22050, 64000, 1, 3, 0, 0};
  ASSERT_EQ(encoder_->Init(&settings), S_OK);
  const Bytes pcm = Sine(500, 22050, 2, 0.2);
  EXPECT_EQ(Call(pcm.data(), 2303).status, S_FALSE);
  const Result r = Call(pcm.data() + 2303, 100);  // 576 x 2 x 2 = 2304 bytes a frame
  EXPECT_EQ(r.status, S_OK);
  EXPECT_EQ(r.taken, 1);
}

TEST_F(Mp3Encoder, InitAnswers) {
  const struct {
    Mp3EncoderSettings settings;
    HRESULT expected;
  } cases[] = {
      {{CORE_SAMPLEFMT_U8, 2, 44100, 128000, 1, 3, 0, 0}, E_INVALIDARG},
      {{CORE_SAMPLEFMT_FLOAT, 2, 44100, 128000, 1, 3, 0, 0}, E_INVALIDARG},
      {{CORE_SAMPLEFMT_S16, 2, 44000, 128000, 1, 3, 0, 0}, E_FAIL},  // no such rate
      {{CORE_SAMPLEFMT_S16, 2, 44100, 100000, 1, 3, 0, 0}, E_FAIL},  // no such bit rate
      {{CORE_SAMPLEFMT_S16, 2, 44100, 999, 1, 3, 0, 0}, E_FAIL},     // 0 kbit/s
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128999, 1, 3, 0, 0}, S_OK},    // whole kilobits: 128
      {{CORE_SAMPLEFMT_S16, 2, 22050, 192000, 1, 3, 0, 0}, E_FAIL},  // above the low-rate table
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 4, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 0, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 2, 0}, E_FAIL},  // flag is 0 or 1
      {{CORE_SAMPLEFMT_S16, 3, 44100, 128000, 1, 3, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 0, 44100, 128000, 1, 3, 0, 0}, E_FAIL},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 1, 0, 0}, E_FAIL},  // no layer I encoder
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 1}, E_FAIL},  // only option 0
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 1, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 9, 3, 0, 0}, S_OK},  // an odd stereo mode counts as 1
      {{CORE_SAMPLEFMT_S16, 1, 8000, 8000, 2, 3, 0, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 48000, 384000, 0, 2, 0, 0}, S_OK},
      {{CORE_SAMPLEFMT_S16, 2, 11025, 64000, 0, 2, 0, 0}, E_FAIL},  // no layer II below 16 kHz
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
  const Mp3EncoderSettings settings = Stereo44k();
  ASSERT_EQ(encoder_->Init(&settings), S_OK);
  for (int offered : {0, -5}) {
    const Result r = Call(nullptr, offered);
    EXPECT_EQ(r.status, S_FALSE);
    EXPECT_EQ(r.taken, 0);
    EXPECT_EQ(r.written, 0);
  }
}

// The output must hold the longest frame at 128 kbit/s and 44.1 kHz (418
// bytes with padding) plus 1024 bytes for layer III. The buffers are
// exactly the capacity given, so a write past it shows under ASan.
TEST_F(Mp3Encoder, AFrameThatDoesNotFitStaysCollected) {
  const Mp3EncoderSettings settings = Stereo44k();
  ASSERT_EQ(encoder_->Init(&settings), S_OK);
  const Bytes pcm = Sine(1000, 44100, 2, 0.5);
  Result r = Call(pcm.data(), 4608, 10);
  EXPECT_EQ(r.status, E_FAIL);
  EXPECT_EQ(r.taken, 4608);
  r = Call(pcm.data() + 4608, 100, 1441);
  EXPECT_EQ(r.status, E_FAIL);
  EXPECT_EQ(r.taken, 0) << "the failed frame is still collected";
  r = Call(pcm.data() + 4608, 0, 1442);
  EXPECT_EQ(r.status, S_OK) << "the collected frame is encoded with no new input";
  EXPECT_EQ(r.taken, 0);
  for (std::size_t at = 4608; at + 4608 <= pcm.size(); at += 4608) {
    r = Call(pcm.data() + at, 4608, 1442);
    EXPECT_EQ(r.status, S_OK);
    EXPECT_LE(r.written, 418);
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

// ffmpeg decodes the frames to PCM of the frames' length carrying the sine
// at its frequency; libmp3lame's look-ahead holds back at most three frames.
TEST_F(Mp3Encoder, FfmpegDecodesTheFramesToTheSine) {
  const struct {
    Mp3EncoderSettings settings;
    int samplesPerFrame;
    const char* name;
  } cases[] = {
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 0}, 1152, "stereo.mp3"},
      {{CORE_SAMPLEFMT_S16, 1, 22050, 32000, 0, 3, 1, 0}, 576, "mono.mp3"},
      {{CORE_SAMPLEFMT_S16, 2, 48000, 192000, 0, 2, 0, 0}, 1152, "stereo.mp2"},
  };
  for (const auto& c : cases) {
    const Mp3EncoderSettings& s = c.settings;
    ASSERT_EQ(encoder_->Init(&s), S_OK) << c.name;
    const Bytes pcm = Sine(1000, s.sampleRate, s.channels, 1.0);
    Bytes stream;
    int frames = 0;
    // Odd pieces, so that frames are collected across calls.
    for (std::size_t at = 0; at < pcm.size();) {
      const Result r = Call(pcm.data() + at, static_cast<int>(std::min<std::size_t>(1000, pcm.size() - at)));
      ASSERT_GE(r.status, 0) << c.name;
      ASSERT_GT(r.taken, 0) << c.name;
      at += static_cast<std::size_t>(r.taken);
      stream.insert(stream.end(), out_.begin(), out_.begin() + r.written);
      frames += r.written > 0;
    }
    const int complete = s.sampleRate / c.samplesPerFrame;
    EXPECT_LE(frames, complete) << c.name;
    EXPECT_GE(frames, complete - 3) << c.name;
    const std::string path = folder_->File(c.name);
    WriteBytes(path, stream);
    const std::string decoded = path + ".raw";
    ASSERT_TRUE(RunFfmpeg("-i " + path + " -f s16le -acodec pcm_s16le " + decoded)) << c.name;
    const Bytes out = ReadBytes(decoded);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(frames) * c.samplesPerFrame * s.channels * 2) << c.name;
    EXPECT_NEAR(SineFrequency(out, s.sampleRate, s.channels), 1000, 5) << c.name;
  }
}

}  // namespace
