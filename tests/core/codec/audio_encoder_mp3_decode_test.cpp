#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/media/mpeg_audio_header.h"
#include "tests/core/codec/encoder_test_pictures.h"
#include "tests/core/codec/mp3_encoder_suite.h"
#include "tests/core/codec/pcm_signals.h"

namespace {

// Each decoder writes the stream at `path` as raw 16-bit PCM to `raw`.
struct Decoder {
  const char* name;
  std::string (*command)(const std::string& path, const std::string& raw);
};
const Decoder kDecoders[] = {
    // crccheck+explode: a frame whose CRC does not match stops the decoding.
    {"ffmpeg",
     [](const std::string& path, const std::string& raw) {
       return "ffmpeg -nostdin -hide_banner -loglevel error -y -err_detect crccheck+explode -f mp3 -i " + path +
              " -f s16le -acodec pcm_s16le " + raw + " </dev/null";
     }},
    {"mpg123",
     [](const std::string& path, const std::string& raw) {
       return "mpg123 -q --no-gapless -s " + path + " > " + raw + " 2>/dev/null";
     }},
};

// The frames of a stream, walked by their headers; -1 if anything but whole
// frames of the one layer and rate is found.
int CountFrames(const Bytes& stream, int layer, int sampleRate) {
  int frames = 0;
  for (std::size_t at = 0; at < stream.size(); ++frames) {
    MpegAudioHeader header;
    if (at + 4 > stream.size() || !ParseMpegAudioHeader(&stream[at], &header) || header.layer != layer ||
        header.sampleRate != sampleRate)
      return -1;
    at += static_cast<std::size_t>(header.frameBytes);
    if (at > stream.size()) return -1;
  }
  return frames;
}

// Every layer at every sample rate the standards give it, from one second
// of a 1 kHz sine: each call that completes a frame returns that frame, and
// both decoders give back exactly those frames, the sine at its frequency
// and at least the stated signal to noise ratio, about 3 dB below what the
// decoded streams measured. Layers I and II come near the 16-bit limit;
// libshine gives a tone back about 1 dB too loud, which alone holds layer
// III to 18 dB.
TEST_F(Mp3Encoder, DecodersGiveBackEveryFrameAndTheSine) {
  const struct {
    Mp3EncoderSettings settings;
    int samplesPerFrame;
    double snrDb;
  } cases[] = {
      {{CORE_SAMPLEFMT_S16, 2, 44100, 192000, 0, 1, 1, 0}, 384, 77},
      {{CORE_SAMPLEFMT_S16, 1, 48000, 96000, 0, 1, 0, 0}, 384, 77},
      {{CORE_SAMPLEFMT_S16, 2, 32000, 128000, 0, 1, 0, 0}, 384, 81},
      {{CORE_SAMPLEFMT_S16, 2, 24000, 128000, 0, 1, 1, 0}, 384, 78},
      {{CORE_SAMPLEFMT_S16, 1, 22050, 64000, 0, 1, 0, 0}, 384, 74},
      {{CORE_SAMPLEFMT_S16, 2, 16000, 96000, 0, 1, 0, 0}, 384, 81},
      {{CORE_SAMPLEFMT_S16, 2, 48000, 192000, 0, 2, 0, 0}, 1152, 76},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 0, 2, 1, 0}, 1152, 77},
      {{CORE_SAMPLEFMT_S16, 1, 32000, 64000, 0, 2, 0, 0}, 1152, 81},
      {{CORE_SAMPLEFMT_S16, 2, 24000, 96000, 0, 2, 0, 0}, 1152, 78},
      {{CORE_SAMPLEFMT_S16, 1, 22050, 48000, 0, 2, 1, 0}, 1152, 74},
      {{CORE_SAMPLEFMT_S16, 2, 16000, 64000, 0, 2, 0, 0}, 1152, 45},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 0}, 1152, 15},
      {{CORE_SAMPLEFMT_S16, 1, 48000, 64000, 0, 3, 1, 0}, 1152, 15},
      {{CORE_SAMPLEFMT_S16, 2, 32000, 96000, 0, 3, 0, 0}, 1152, 15},
      {{CORE_SAMPLEFMT_S16, 2, 24000, 64000, 0, 3, 0, 0}, 576, 15},
      {{CORE_SAMPLEFMT_S16, 1, 22050, 32000, 0, 3, 1, 0}, 576, 15},
      {{CORE_SAMPLEFMT_S16, 2, 16000, 48000, 0, 3, 0, 0}, 576, 15},
      {{CORE_SAMPLEFMT_S16, 1, 12000, 24000, 0, 3, 0, 0}, 576, 15},
      {{CORE_SAMPLEFMT_S16, 2, 11025, 32000, 0, 3, 0, 0}, 576, 15},
      {{CORE_SAMPLEFMT_S16, 1, 8000, 32000, 0, 3, 0, 0}, 576, 15},
  };
  for (const auto& c : cases) {
    const Mp3EncoderSettings& s = c.settings;
    const std::string name = "layer" + std::to_string(s.layer) + "_" + std::to_string(s.sampleRate) + "_" +
                             std::to_string(s.channels) + "ch_" + std::to_string(s.bitRate / 1000) + "k";
    ASSERT_EQ(encoder_->Init(&s), S_OK) << name;
    const Bytes pcm = Sine(1000, s.sampleRate, s.channels, 1.0);
    const Stream stream = EncodeAll(pcm, 1000);
    ASSERT_FALSE(stream.failed) << name;
    const int complete = s.sampleRate / c.samplesPerFrame;
    EXPECT_EQ(static_cast<int>(stream.frames.size()), complete) << name;
    EXPECT_EQ(CountFrames(stream.bytes, s.layer, s.sampleRate), complete) << "each S_OK gave one whole frame, " << name;
    const std::string path = folder_->File(name + ".mpa");
    WriteBytes(path, stream.bytes);
    for (const Decoder& decoder : kDecoders) {
      const std::string raw = path + "." + decoder.name + ".raw";
      ASSERT_EQ(std::system(decoder.command(path, raw).c_str()), 0) << decoder.name << " " << name;
      const Bytes out = ReadBytes(raw);
      EXPECT_EQ(out.size(), static_cast<std::size_t>(complete) * c.samplesPerFrame * s.channels * 2)
          << decoder.name << " " << name;
      EXPECT_NEAR(ToneFrequency(out, s.sampleRate, s.channels, 1000), 1000, 5) << decoder.name << " " << name;
      const double snr = DecodedSnrDb(pcm, out, s.channels);
      EXPECT_GE(snr, c.snrDb) << decoder.name << " " << name;
    }
  }
}

}  // namespace
