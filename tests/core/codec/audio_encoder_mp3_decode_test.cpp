#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/media/mpeg_audio_header.h"
#include "tests/core/codec/encoder_test_pictures.h"
#include "tests/core/codec/layer3_bound_tone.h"
#include "tests/core/codec/libavcodec_decode.h"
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

// The stream at `path` as `decoder` gives it back; empty when it failed.
Bytes DecodeWith(const Decoder& decoder, const std::string& path) {
  const std::string raw = path + "." + decoder.name + ".raw";
  if (std::system(decoder.command(path, raw).c_str()) != 0) return {};
  return ReadBytes(raw);
}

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

// Every layer at every sample rate the standards give it, layer III at a
// low and a high bit rate for each, from one second of a 1 kHz sine: each
// call that completes a frame returns that frame, and both decoders give
// back exactly those frames, the sine at its frequency and level and at
// least the stated signal to noise ratio, about 3 dB below what the
// decoded streams measured (at 8 kHz the tone's eight samples a period come
// back exactly). Layers I and II come near the 16-bit limit, and so does
// layer III at most rates.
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
      {{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 0}, 1152, 77},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 64000, 1, 3, 1, 0}, 1152, 76},
      {{CORE_SAMPLEFMT_S16, 2, 44100, 320000, 0, 3, 0, 0}, 1152, 77},
      {{CORE_SAMPLEFMT_S16, 1, 48000, 32000, 0, 3, 1, 0}, 1152, 79},
      {{CORE_SAMPLEFMT_S16, 2, 48000, 320000, 1, 3, 0, 0}, 1152, 77},
      {{CORE_SAMPLEFMT_S16, 1, 32000, 40000, 0, 3, 0, 0}, 1152, 78},
      {{CORE_SAMPLEFMT_S16, 2, 32000, 256000, 0, 3, 1, 0}, 1152, 78},
      {{CORE_SAMPLEFMT_S16, 1, 24000, 8000, 0, 3, 0, 0}, 576, 66},
      {{CORE_SAMPLEFMT_S16, 2, 24000, 160000, 1, 3, 1, 0}, 576, 77},
      {{CORE_SAMPLEFMT_S16, 1, 22050, 32000, 0, 3, 1, 0}, 576, 71},
      {{CORE_SAMPLEFMT_S16, 2, 22050, 160000, 0, 3, 0, 0}, 576, 73},
      {{CORE_SAMPLEFMT_S16, 1, 16000, 8000, 0, 3, 0, 0}, 576, 76},
      {{CORE_SAMPLEFMT_S16, 2, 16000, 128000, 1, 3, 0, 0}, 576, 77},
      {{CORE_SAMPLEFMT_S16, 1, 12000, 16000, 0, 3, 0, 0}, 576, 76},
      {{CORE_SAMPLEFMT_S16, 2, 12000, 160000, 0, 3, 1, 0}, 576, 76},
      {{CORE_SAMPLEFMT_S16, 1, 11025, 8000, 0, 3, 0, 0}, 576, 53},
      {{CORE_SAMPLEFMT_S16, 2, 11025, 128000, 1, 3, 0, 0}, 576, 74},
      {{CORE_SAMPLEFMT_S16, 1, 8000, 8000, 0, 3, 1, 0}, 576, 80},
      {{CORE_SAMPLEFMT_S16, 1, 8000, 64000, 0, 3, 0, 0}, 576, 80},
      {{CORE_SAMPLEFMT_S16, 2, 8000, 160000, 0, 3, 0, 0}, 576, 80},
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
      const Bytes out = DecodeWith(decoder, path);
      ASSERT_FALSE(out.empty()) << decoder.name << " " << name;
      EXPECT_EQ(out.size(), static_cast<std::size_t>(complete) * c.samplesPerFrame * s.channels * 2)
          << decoder.name << " " << name;
      EXPECT_NEAR(ToneFrequency(out, s.sampleRate, s.channels, 1000), 1000, 5) << decoder.name << " " << name;
      EXPECT_NEAR(DecodedLevelDb(pcm, out, s.channels), 0, 0.1) << decoder.name << " " << name;
      const double snr = DecodedSnrDb(pcm, out, s.channels);
      EXPECT_GE(snr, c.snrDb) << decoder.name << " " << name;
    }
  }
}

// Joint stereo codes a frame as mid and side where that lowers the error:
// on music whose channels differ a little, the frames that take it decode
// in both channels, with both decoders, at least as well as the same
// music coded with the channels apart.
TEST_F(Mp3Encoder, MidSideFramesDecodeAsWellAsStereoOnes) {
  const Bytes pcm = MusicLike(44100, 2, 1.5);
  Bytes decoded[2][2];  // [joint][decoder]
  for (int joint = 0; joint < 2; ++joint) {
    const Mp3EncoderSettings s = {CORE_SAMPLEFMT_S16, 2, 44100, 96000, joint, 3, 0, 0};
    ASSERT_EQ(encoder_->Init(&s), S_OK);
    const Stream stream = EncodeAll(pcm, 4096);
    ASSERT_FALSE(stream.failed);
    int midSide = 0;
    std::size_t at = 0;
    for (int written : stream.frames) {
      EXPECT_EQ(stream.bytes[at + 3] >> 6, joint) << "stereo (0) or joint stereo (1)";
      midSide += (stream.bytes[at + 3] >> 4 & 3) == 2;
      at += static_cast<std::size_t>(written);
    }
    if (joint == 1) EXPECT_GT(midSide, static_cast<int>(stream.frames.size()) / 2) << "the channels are alike";
    else EXPECT_EQ(midSide, 0);
    const std::string path = folder_->File("music" + std::to_string(joint) + ".mp3");
    WriteBytes(path, stream.bytes);
    for (int d = 0; d < 2; ++d) {
      decoded[joint][d] = DecodeWith(kDecoders[d], path);
      ASSERT_FALSE(decoded[joint][d].empty()) << kDecoders[d].name;
    }
  }
  for (int d = 0; d < 2; ++d) {
    for (int channel = 0; channel < 2; ++channel) {
      const double apart = DecodedSnrDb(pcm, decoded[0][d], 2, false, 3000, channel);
      const double joint = DecodedSnrDb(pcm, decoded[1][d], 2, false, 3000, channel);
      EXPECT_GT(apart, 12) << kDecoders[d].name << " channel " << channel;
      EXPECT_GE(joint, apart - 0.5) << kDecoders[d].name << " channel " << channel;
    }
  }
}

// The global gain of a single-channel MPEG-2 or 2.5 layer III frame without
// a CRC: after the header, main_data_begin, the private bit, part2_3_length
// and big_values.
int MonoLowRateGlobalGain(const BYTE* frame) {
  int gain = 0;
  for (int bit = 62; bit < 70; ++bit) gain = gain << 1 | (frame[bit / 8] >> (7 - bit % 8) & 1);
  return gain;
}

// With every row, a tone whose granules peak within an ulp of the
// quantiser's bound takes the finest gain the values the row gives allow:
// the rows that round the product and the sum apart give the largest value
// at the tone's gain, a row that fuses them one more, and so codes one gain
// coarser. Both decoders take every frame and give the tone back.
TEST_F(Mp3Encoder, APeakAtTheQuantisersBoundDecodesWithEveryRow) {
  const Mp3EncoderSettings s = {CORE_SAMPLEFMT_S16, 1, 8000, 64000, 0, 3, 0, 0};
  for (int level = 0; level <= static_cast<int>(KitDetectCpuLevel()); ++level) {
    const std::string name = "bound" + std::to_string(level);
    KitSelectKernels(static_cast<KitCpuLevel>(level));
    const Layer3BoundTone tone = FindLayer3BoundTone();
    ASSERT_NE(tone.gain, 0) << name;
    float powered[kLayer3RowLines] = {tone.powered};
    int values[kLayer3RowLines];
    KitLayer3Quantize()(powered, Layer3TestStep(tone.gain), kLayer3TestRounding, values);
    const int gain = values[0] <= kLayer3MaxValue ? tone.gain : tone.gain + 1;

    ASSERT_EQ(encoder_->Init(&s), S_OK) << name;
    const Bytes pcm = MakePcm(s.sampleRate, 1, 1.0, [&](int i) { return tone.Sample(i); });
    const Stream stream = EncodeAll(pcm, 1000);
    ASSERT_FALSE(stream.failed) << name;
    const int complete = s.sampleRate / kLayer3Granule;
    ASSERT_EQ(static_cast<int>(stream.frames.size()), complete) << name;
    // The first two granules fill the filter bank.
    std::size_t at = static_cast<std::size_t>(stream.frames[0] + stream.frames[1]);
    for (int frame = 2; frame < complete; at += static_cast<std::size_t>(stream.frames[frame++]))
      EXPECT_EQ(MonoLowRateGlobalGain(&stream.bytes[at]), gain) << name << " frame " << frame;
    const std::string path = folder_->File(name + ".mpa");
    WriteBytes(path, stream.bytes);
    for (const Decoder& decoder : kDecoders) {
      const Bytes out = DecodeWith(decoder, path);
      ASSERT_FALSE(out.empty()) << decoder.name << " " << name;
      EXPECT_EQ(out.size(), static_cast<std::size_t>(complete) * kLayer3Granule * 2) << decoder.name << " " << name;
      EXPECT_GE(DecodedSnrDb(pcm, out, 1), 75) << decoder.name << " " << name;
    }
  }
  KitInitDispatch();
}

// With the flag set every layer III frame carries the CRC of its header and
// side information: a decoder that checks it takes every frame, and finds
// the one frame whose side information had a bit turned over.
TEST_F(Mp3Encoder, TheLayer3CrcCoversTheSideInformation) {
  for (const Mp3EncoderSettings& s : {Mp3EncoderSettings{CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 1, 0},
                                      Mp3EncoderSettings{CORE_SAMPLEFMT_S16, 1, 22050, 32000, 0, 3, 1, 0},
                                      Mp3EncoderSettings{CORE_SAMPLEFMT_S16, 1, 8000, 16000, 0, 3, 1, 0}}) {
    ASSERT_EQ(encoder_->Init(&s), S_OK);
    Stream stream = EncodeAll(MusicLike(s.sampleRate, s.channels, 0.5), 4096);
    ASSERT_FALSE(stream.failed);
    ASSERT_GT(stream.frames.size(), 4u);
    EXPECT_EQ(stream.bytes[1] & 1, 0) << "protected: a CRC follows the header";
    LibavcodecDecoded decoded = DecodeWithLibavcodec(stream.bytes, true);
    EXPECT_EQ(decoded.frames, static_cast<int>(stream.frames.size())) << s.sampleRate;
    EXPECT_EQ(decoded.refused, 0) << s.sampleRate;
    // A bit of the third frame's global gain, ten bytes into its side information.
    const std::size_t third = static_cast<std::size_t>(stream.frames[0] + stream.frames[1]);
    stream.bytes[third + 6 + 3] ^= 0x10;
    decoded = DecodeWithLibavcodec(stream.bytes, true);
    EXPECT_EQ(decoded.refused, 1) << s.sampleRate;
  }
}

}  // namespace
