#include "core/codec/audio_decoder_mpega.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/core/codec/codec_fixtures.h"
#include "support/component_ref.h"
#include "tests/core/codec/scratch_suite.h"
#include "tests/core/codec/layer1_frames.h"

namespace {

constexpr int kMaxFramePcm = 1152 * 2 * 2;
constexpr int kStereo44kLayer2Pcm = 1152 * 2 * 2;

ComponentRef<IAudioDecoder_MPEGA> MakeDecoder() {
  return MakeInitialisedComponent<IAudioDecoder_MPEGA>(CreateAudioDecoder_MPEGA, AudioStreamInfo{44100, 2});
}

struct Call {
  HRESULT result;
  Bytes pcm;
  int outBytes;  // as the call left it
};

Call Decode(IAudioDecoder_MPEGA& decoder, const BYTE* data, std::size_t size, int capacity = kMaxFramePcm) {
  Bytes out(static_cast<std::size_t>(std::max(capacity, 1)));
  int bytes = capacity;
  const HRESULT hr = decoder.Decode(data, static_cast<int>(size), out.data(), &bytes);
  out.resize(hr == S_OK ? static_cast<std::size_t>(bytes) : 0);
  return {hr, out, bytes};
}

Call Decode(IAudioDecoder_MPEGA& decoder, const Bytes& packet) { return Decode(decoder, packet.data(), packet.size()); }
Call Drain(IAudioDecoder_MPEGA& decoder) { return Decode(decoder, nullptr, 0); }

// Feeds the stream in packets of `packetBytes`, draining after each.
Bytes DecodeStream(IAudioDecoder_MPEGA& decoder, const Bytes& stream, std::size_t packetBytes) {
  Bytes pcm;
  for (std::size_t at = 0; at < stream.size(); at += packetBytes) {
    const std::size_t size = std::min(packetBytes, stream.size() - at);
    for (Call call = Decode(decoder, stream.data() + at, size); call.result == S_OK; call = Drain(decoder)) {
      pcm.insert(pcm.end(), call.pcm.begin(), call.pcm.end());
    }
  }
  return pcm;
}

Bytes Concatenate(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class MpegAudioStreams : public ScratchSuite {
 protected:

  static std::string Path(const std::string& name) { return folder_->File(name); }

  // The ffmpeg program's decoding of `file` with libavcodec's fixed-point
  // decoder `decoder`, as interleaved 16-bit PCM.
  static Bytes ReferencePcm(const std::string& file, const std::string& decoder, const std::string& format = "") {
    const std::string raw = file + ".pcm";
    EXPECT_TRUE(RunFfmpeg(format + " -c:a " + decoder + " -i " + file + " -f s16le " + raw));
    return ReadBytes(raw);
  }

  // A layer II 44.1 kHz stereo stream, cut into frames.
  static std::vector<Bytes> Layer2Frames() {
    const std::string file = Path("edge.mp2");
    EXPECT_TRUE(RunFfmpeg("-f lavfi -i aevalsrc='sin(440*2*PI*t)|sin(620*2*PI*t)':s=44100:d=1.5 -c:a mp2 -b:a 256k -f mp2 " + file));
    return SplitMpegAudioFrames(ReadBytes(file));
  }

};

constexpr const char* kMp2 = "-f mp2";
constexpr const char* kMp3 = "-write_xing 0 -id3v2_version 0 -f mp3";  // frames only

struct EncodedCase {
  const char* encoder;  // the ffmpeg program's encoder
  const char* decoder;  // libavcodec's fixed-point decoder, as the component uses
  const char* muxer;
  int sampleRate;
  int channels;
};

// Sample for sample: the component decodes with the same fixed-point
// libavcodec decoders, so the PCM must be identical.
TEST_F(MpegAudioStreams, PcmEqualsTheFfmpegProgramsDecoding) {
  const EncodedCase cases[] = {
      {"mp2", "mp2", kMp2, 32000, 1},        {"mp2", "mp2", kMp2, 32000, 2},        {"mp2", "mp2", kMp2, 44100, 1},
      {"mp2", "mp2", kMp2, 44100, 2},        {"mp2", "mp2", kMp2, 48000, 1},        {"mp2", "mp2", kMp2, 48000, 2},
      {"mp2", "mp2", kMp2, 24000, 2},        {"libmp3lame", "mp3", kMp3, 32000, 1}, {"libmp3lame", "mp3", kMp3, 32000, 2},
      {"libmp3lame", "mp3", kMp3, 44100, 1}, {"libmp3lame", "mp3", kMp3, 44100, 2}, {"libmp3lame", "mp3", kMp3, 48000, 1},
      {"libmp3lame", "mp3", kMp3, 48000, 2}, {"libmp3lame", "mp3", kMp3, 22050, 2}, {"libmp3lame", "mp3", kMp3, 11025, 1},
  };
  for (const EncodedCase& c : cases) {
    const std::string name = std::string(c.encoder) + "_" + std::to_string(c.sampleRate) + "_" + std::to_string(c.channels);
    SCOPED_TRACE(name);
    const std::string file = Path(name);
    const std::string signal = c.channels == 1 ? "sin(440*2*PI*t)" : "sin(440*2*PI*t)|0.5*sin(1250*2*PI*t)";
    ASSERT_TRUE(RunFfmpeg("-f lavfi -i aevalsrc='" + signal + "':s=" + std::to_string(c.sampleRate) + ":d=0.6 -c:a " +
                          c.encoder + " " + c.muxer + " " + file));
    const Bytes reference = ReferencePcm(file, c.decoder);
    ASSERT_GT(reference.size(), 10000u);
    for (const std::size_t packetBytes : {std::size_t{417}, std::size_t{4096}}) {
      auto decoder = MakeDecoder();
      ASSERT_TRUE(decoder);
      const Bytes pcm = DecodeStream(*decoder, ReadBytes(file), packetBytes);
      ASSERT_EQ(pcm.size(), reference.size()) << packetBytes;
      EXPECT_TRUE(pcm == reference) << packetBytes;
    }
  }
}

TEST_F(MpegAudioStreams, HandBuiltLayerOneEqualsTheFfmpegProgramsDecoding) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    Layer1Frame silence;
    silence.channels = channels;
    Layer1Frame tone = silence;
    tone.subband = 2;
    Layer1Frame loud = tone;
    loud.subband = 7;
    loud.scaleFactor = 4;
    loud.sampleCode = 2;
    loud.checksum = true;
    const std::vector<Bytes> frames = {MakeLayer1Frame(silence), MakeLayer1Frame(silence), MakeLayer1Frame(tone),
                                       MakeLayer1Frame(tone),    MakeLayer1Frame(loud),    MakeLayer1Frame(silence),
                                       MakeLayer1Frame(tone)};
    const std::string file = Path("layer1_" + std::to_string(channels) + ".mp1");
    const Bytes stream = Concatenate(frames);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    const Bytes reference = ReferencePcm(file, "mp1", "-f mp3");
    const std::size_t framePcm = 384 * 2 * static_cast<std::size_t>(channels);
    ASSERT_EQ(reference.size(), frames.size() * framePcm);

    auto decoder = MakeDecoder();
    ASSERT_TRUE(decoder);
    const Bytes pcm = DecodeStream(*decoder, stream, 100);
    ASSERT_EQ(pcm.size(), reference.size());
    EXPECT_TRUE(pcm == reference);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(2 * framePcm), [](BYTE b) { return b == 0; }));
    EXPECT_FALSE(std::all_of(pcm.begin() + static_cast<std::ptrdiff_t>(2 * framePcm),
                             pcm.begin() + static_cast<std::ptrdiff_t>(3 * framePcm), [](BYTE b) { return b == 0; }));
  }
}

TEST_F(MpegAudioStreams, AFrameWithABrokenChecksumIsSilenceOfItsLength) {
  Layer1Frame tone;
  tone.subband = 3;
  tone.checksum = true;
  Layer1Frame broken = tone;
  broken.damageChecksum = true;
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  const Bytes stream = Concatenate({MakeLayer1Frame(tone), MakeLayer1Frame(broken), MakeLayer1Frame(tone)});
  std::vector<Call> calls = {Decode(*decoder, stream), Drain(*decoder), Drain(*decoder), Drain(*decoder)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(calls[i].result, S_OK) << i;
    ASSERT_EQ(calls[i].pcm.size(), 768u) << i;
  }
  EXPECT_TRUE(std::all_of(calls[1].pcm.begin(), calls[1].pcm.end(), [](BYTE b) { return b == 0; }));
  EXPECT_FALSE(std::all_of(calls[2].pcm.begin(), calls[2].pcm.end(), [](BYTE b) { return b == 0; }));
  EXPECT_EQ(calls[3].result, S_FALSE);
}

TEST_F(MpegAudioStreams, PartialFramesWaitForTheirRest) {
  const std::vector<Bytes> frames = Layer2Frames();
  ASSERT_GE(frames.size(), 6u);
  const Bytes reference = ReferencePcm(Path("edge.mp2"), "mp2");
  const auto framePcm = [&](std::size_t i) {
    return Bytes(reference.begin() + static_cast<std::ptrdiff_t>(i * kStereo44kLayer2Pcm),
                 reference.begin() + static_cast<std::ptrdiff_t>((i + 1) * kStereo44kLayer2Pcm));
  };
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  EXPECT_EQ(Drain(*decoder).result, S_FALSE);  // nothing held

  const Bytes& first = frames[0];
  const std::size_t half = first.size() / 2;
  const Call halfFrame = Decode(*decoder, first.data(), half);
  EXPECT_EQ(halfFrame.result, S_FALSE);
  EXPECT_EQ(halfFrame.outBytes, 0);
  Call rest = Decode(*decoder, first.data() + half, first.size() - half);
  ASSERT_EQ(rest.result, S_OK);
  EXPECT_TRUE(rest.pcm == framePcm(0));

  // Three frames and half of the fourth in one packet.
  Bytes packet = Concatenate({frames[1], frames[2], frames[3]});
  packet.insert(packet.end(), frames[4].begin(), frames[4].begin() + static_cast<std::ptrdiff_t>(half));
  EXPECT_TRUE(Decode(*decoder, packet).pcm == framePcm(1));
  EXPECT_TRUE(Drain(*decoder).pcm == framePcm(2));
  EXPECT_TRUE(Drain(*decoder).pcm == framePcm(3));
  EXPECT_EQ(Drain(*decoder).result, S_FALSE);
  // Junk before a header is skipped.
  Bytes tail(frames[4].begin() + static_cast<std::ptrdiff_t>(half), frames[4].end());
  tail.insert(tail.end(), {0x12, 0x34, 0xFF, 0x00, 0x56});
  tail.insert(tail.end(), frames[5].begin(), frames[5].end());
  EXPECT_TRUE(Decode(*decoder, tail).pcm == framePcm(4));
  EXPECT_TRUE(Drain(*decoder).pcm == framePcm(5));
  EXPECT_EQ(Drain(*decoder).result, S_FALSE);
}

TEST_F(MpegAudioStreams, InputBeyondTheBuffersIsRefusedAndNothingIsStored) {
  const std::vector<Bytes> frames = Layer2Frames();
  const Bytes stream = Concatenate(frames);
  ASSERT_GT(stream.size(), 36865u);
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  Bytes out(kMaxFramePcm);
  int bytes = 1234;
  EXPECT_EQ(decoder->Decode(stream.data(), 36865, out.data(), &bytes), E_FAIL);
  EXPECT_EQ(bytes, 1234);
  EXPECT_EQ(Drain(*decoder).result, S_FALSE);  // nothing was stored

  // Held bytes plus a packet: one byte too many is refused, the held
  // bytes survive, and exactly the buffer's size is accepted.
  const std::size_t held = frames[0].size() / 2;
  EXPECT_EQ(Decode(*decoder, stream.data(), held).result, S_FALSE);
  const Call refused = Decode(*decoder, stream.data() + held, 36864 - held + 1);
  EXPECT_EQ(refused.result, E_FAIL);
  EXPECT_EQ(refused.outBytes, kMaxFramePcm);  // left as it was
  const Call accepted = Decode(*decoder, stream.data() + held, 36864 - held);
  ASSERT_EQ(accepted.result, S_OK);
  EXPECT_EQ(accepted.pcm.size(), static_cast<std::size_t>(kStereo44kLayer2Pcm));
}

TEST_F(MpegAudioStreams, TooSmallAnOutputKeepsTheFrameForTheNextCall) {
  const std::vector<Bytes> frames = Layer2Frames();
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  const Bytes two = Concatenate({frames[0], frames[1]});
  const Call tooSmall = Decode(*decoder, two.data(), two.size(), kStereo44kLayer2Pcm - 1);
  EXPECT_EQ(tooSmall.result, E_FAIL);
  EXPECT_EQ(tooSmall.outBytes, 0);
  EXPECT_EQ(Decode(*decoder, nullptr, 0, 0).result, E_FAIL);
  const Call first = Drain(*decoder);
  ASSERT_EQ(first.result, S_OK);
  auto fresh = MakeDecoder();
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(first.pcm == Decode(*fresh, frames[0]).pcm);
  EXPECT_EQ(Drain(*decoder).result, S_OK);
}

TEST_F(MpegAudioStreams, TheHeadersNotTheInitRecordDecideRateAndChannels) {
  const std::vector<Bytes> frames = Layer2Frames();
  auto decoder = MakeComponent<IAudioDecoder_MPEGA>(CreateAudioDecoder_MPEGA);
  ASSERT_TRUE(decoder);
  const AudioStreamInfo info{8000, 1};
  ASSERT_EQ(decoder->Init(&info), S_OK);
  EXPECT_EQ(Decode(*decoder, frames[0]).pcm.size(), static_cast<std::size_t>(kStereo44kLayer2Pcm));
}

TEST_F(MpegAudioStreams, DamagedAndTruncatedStreamsGiveNothingWorse) {
  Bytes stream = Concatenate(Layer2Frames());
  for (std::size_t at = 100; at < stream.size(); at += 97) stream[at] = static_cast<BYTE>(stream[at] * 31 + 7);
  stream.resize(stream.size() - 300);
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  const Bytes pcm = DecodeStream(*decoder, stream, 1000);
  EXPECT_GT(pcm.size(), 0u);
  EXPECT_EQ(Drain(*decoder).result, S_FALSE);
}

TEST(AudioDecoderMpega, RefusesCallsItCannotServe) {
  const BYTE someData[] = {0xFF, 0xFD};
  Bytes out(16);
  int bytes = 16;
  auto fresh = MakeComponent<IAudioDecoder_MPEGA>(CreateAudioDecoder_MPEGA);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Decode(someData, 2, out.data(), &bytes), E_FAIL);  // before Init
  EXPECT_EQ(fresh->Init(nullptr), E_FAIL);
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Decode(someData, 2, out.data(), nullptr), E_FAIL);
  EXPECT_EQ(decoder->Decode(someData, -1, out.data(), &bytes), E_FAIL);
  EXPECT_EQ(decoder->Reset(), S_OK);
  EXPECT_EQ(decoder->Decode(someData, 2, out.data(), &bytes), E_FAIL);  // after Reset
  EXPECT_EQ(decoder->Reset(), S_OK);
}

}  // namespace
