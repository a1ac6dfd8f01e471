#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/media/mpeg_audio_header.h"
#include "tests/core/codec/libavcodec_decode.h"
#include "tests/core/codec/mp3_encoder_suite.h"
#include "tests/core/codec/pcm_signals.h"

namespace {

constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kKilobits[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320};

// Noise at full scale, a sine, then silence: the most bits a frame can want, few,
// and none.
Bytes SweepSignal(int sampleRate, int channels) {
  Bytes pcm = MakePcm(sampleRate, channels, 0.25, [state = std::uint32_t{7}](int) mutable {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(static_cast<std::int32_t>(state) >> 16);
  });
  const Bytes sine = Sine(440, sampleRate, channels, 0.25), silence(static_cast<std::size_t>(sampleRate / 10) * channels * 2, 0);
  pcm.insert(pcm.end(), sine.begin(), sine.end());
  pcm.insert(pcm.end(), silence.begin(), silence.end());
  return pcm;
}

// Every layer III setting that Init takes, in one channel, two and joint
// stereo: every frame comes out on the call that completes it, has the
// length its header gives, and libavcodec decodes each one, CRC checked.
TEST_F(Mp3Encoder, EveryLayer3SettingGivesWholeFramesThatDecode) {
  int settings = 0;
  for (int rate : kRates) {
    for (int kilobits : kKilobits) {
      for (int mode : {0, 1, 2}) {
        const int channels = mode == 0 ? 1 : 2;
        const Mp3EncoderSettings s = {CORE_SAMPLEFMT_S16, channels, rate, kilobits * 1000, mode == 2 ? 1 : 0, 3, mode == 1, 0};
        const bool allowed = MpegAudioBitRateIndex(3, rate < 32000, kilobits) != 0;
        ASSERT_EQ(encoder_->Init(&s), allowed ? S_OK : E_FAIL) << rate << " " << kilobits;
        if (!allowed) continue;
        ++settings;
        const std::string name = std::to_string(rate) + " Hz " + std::to_string(kilobits) + " kbit/s mode " + std::to_string(mode);
        const Bytes pcm = SweepSignal(rate, channels);
        const Stream stream = EncodeAll(pcm, 3000);
        ASSERT_FALSE(stream.failed) << name;
        const int samplesPerFrame = rate < 32000 ? 576 : 1152;
        const int complete = static_cast<int>(PcmFrames(pcm, channels)) / samplesPerFrame;
        ASSERT_EQ(static_cast<int>(stream.frames.size()), complete) << name;
        std::size_t at = 0;
        for (int written : stream.frames) {
          MpegAudioHeader header;
          ASSERT_TRUE(ParseMpegAudioHeader(&stream.bytes[at], &header)) << name;
          EXPECT_EQ(header.frameBytes, written) << name;
          at += static_cast<std::size_t>(written);
        }
        const LibavcodecDecoded decoded = DecodeWithLibavcodec(stream.bytes, true);
        EXPECT_EQ(decoded.frames, complete) << name;
        EXPECT_EQ(decoded.refused, 0) << name;
        EXPECT_EQ(decoded.pcm.size(), static_cast<std::size_t>(complete) * samplesPerFrame * channels * 2) << name;
      }
    }
  }
  EXPECT_EQ(settings, 3 * (3 * 14 + 6 * 14)) << "14 bit rates at each of the nine rates";
}

}  // namespace
