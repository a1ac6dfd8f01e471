// Seconds of stereo 44.1 kHz music-like sound coded per second by the MP3
// encoder component in each layer, next to libavcodec's mp2 encoder and its
// libmp3lame encoder at the same bit rate, in the same run. Each benchmark
// also codes the clip once more from a fresh start, decodes it with
// libavcodec and reports the decoded signal to noise ratio: as it stands
// (SNR_dB) and after matching the level (SNR_level_dB).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/codec/audio_encoder_mp3.h"
#include "kit/dsp/dispatch.h"
#include "tests/core/codec/libavcodec_decode.h"
#include "tests/core/codec/pcm_signals.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kClipSeconds = 2.0;

const Bytes& Clip() {
  static const Bytes clip = MusicLike(kRate, kChannels, kClipSeconds);
  return clip;
}

void Report(benchmark::State& state, const Bytes& stream) {
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kClipSeconds,
                                                    benchmark::Counter::kIsRate);
  const Bytes decoded = DecodeWithLibavcodec(stream, false).pcm;
  state.counters["SNR_dB"] = DecodedSnrDb(Clip(), decoded, kChannels);
  state.counters["SNR_level_dB"] = DecodedSnrDb(Clip(), decoded, kChannels, true);
}

// The whole clip through the component in pieces of 4096 bytes; the frames
// go to `stream` when there is one.
bool EncodeClip(IAudioEncoder_MP3* encoder, std::vector<BYTE>& out, Bytes* stream) {
  const Bytes& clip = Clip();
  for (std::size_t at = 0; at < clip.size();) {
    int inBytes = static_cast<int>(std::min<std::size_t>(4096, clip.size() - at));
    int outBytes = static_cast<int>(out.size());
    if (encoder->Encode(clip.data() + at, &inBytes, out.data(), &outBytes) < 0) return false;
    at += static_cast<std::size_t>(inBytes);
    if (stream != nullptr) stream->insert(stream->end(), out.begin(), out.begin() + outBytes);
  }
  return true;
}

void EncodeThroughComponent(benchmark::State& state, int layer) {
  // Layer III in joint stereo, as libmp3lame codes it; layers I and II code
  // the channels apart.
  const Mp3EncoderSettings settings = {CORE_SAMPLEFMT_S16, kChannels, kRate, static_cast<int>(state.range(0)) * 1000,
                                       layer == 3 ? 1 : 0, layer, 0, 0};
  KitInitDispatch();
  auto* encoder = static_cast<IAudioEncoder_MP3*>(CreateAudioEncoder_MP3(CORE_COMPONENT_VERSION));
  encoder->AddRef();
  std::vector<BYTE> out(8192);
  Bytes stream;
  if (encoder->Init(&settings) != S_OK) {
    state.SkipWithError("Init failed");
  } else {
    for (auto _ : state) {
      if (!EncodeClip(encoder, out, nullptr)) state.SkipWithError("Encode failed");
    }
    encoder->Init(&settings);
    EncodeClip(encoder, out, &stream);
  }
  encoder->Release();
  Report(state, stream);
}

void BM_Layer1Component(benchmark::State& state) { EncodeThroughComponent(state, 1); }
void BM_Layer2Component(benchmark::State& state) { EncodeThroughComponent(state, 2); }
void BM_Layer3Component(benchmark::State& state) { EncodeThroughComponent(state, 3); }
BENCHMARK(BM_Layer1Component)->Arg(128)->Arg(192);
BENCHMARK(BM_Layer2Component)->Arg(128)->Arg(192);
BENCHMARK(BM_Layer3Component)->Arg(128)->Arg(192);

// libavcodec's encoder `name` on the clip, frame by frame; with `stream`
// it also drains what the encoder holds back at the end.
class LibavcodecEncoder {
 public:
  LibavcodecEncoder(const char* name, int kilobits) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) return;
    c_ = avcodec_alloc_context3(codec);
    c_->log_level_offset = 10 * AV_LOG_TRACE;  // quiet about frames left unflushed
    c_->sample_rate = kRate;
    c_->bit_rate = kilobits * 1000;
    av_channel_layout_default(&c_->ch_layout, kChannels);
    // mp2 takes interleaved samples, libmp3lame planar ones.
    c_->sample_fmt = std::strcmp(name, "mp2") == 0 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S16P;
    if (avcodec_open2(c_, codec, nullptr) < 0) return;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    frame_->format = c_->sample_fmt;
    frame_->nb_samples = c_->frame_size;
    frame_->sample_rate = kRate;
    av_channel_layout_copy(&frame_->ch_layout, &c_->ch_layout);
    opened_ = av_frame_get_buffer(frame_, 0) == 0;
  }
  ~LibavcodecEncoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&c_);
  }
  bool Opened() const { return opened_; }

  bool EncodeClip(Bytes* stream) {
    const Bytes& clip = Clip();
    const std::size_t frameBytes = static_cast<std::size_t>(c_->frame_size) * kChannels * 2;
    for (std::size_t at = 0; at + frameBytes <= clip.size(); at += frameBytes) {
      if (av_frame_make_writable(frame_) < 0) return false;
      CopySamples(&clip[at]);
      if (avcodec_send_frame(c_, frame_) < 0) return false;
      Drain(stream);
    }
    return true;
  }
  void Flush(Bytes* stream) {
    avcodec_send_frame(c_, nullptr);
    Drain(stream);
  }

 private:
  void CopySamples(const BYTE* pcm) {
    if (c_->sample_fmt == AV_SAMPLE_FMT_S16) {
      std::memcpy(frame_->data[0], pcm, static_cast<std::size_t>(c_->frame_size) * kChannels * 2);
      return;
    }
    for (int channel = 0; channel < kChannels; ++channel) {
      auto* plane = reinterpret_cast<std::int16_t*>(frame_->data[channel]);
      for (int i = 0; i < c_->frame_size; ++i) std::memcpy(&plane[i], pcm + (i * kChannels + channel) * 2, 2);
    }
  }
  void Drain(Bytes* stream) {
    while (avcodec_receive_packet(c_, packet_) == 0) {
      if (stream != nullptr) stream->insert(stream->end(), packet_->data, packet_->data + packet_->size);
      av_packet_unref(packet_);
    }
  }

  AVCodecContext* c_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool opened_ = false;
};

void EncodeWithLibavcodec(benchmark::State& state, const char* name) {
  const int kilobits = static_cast<int>(state.range(0));
  Bytes stream;
  {
    LibavcodecEncoder encoder(name, kilobits);
    if (!encoder.Opened()) {
      state.SkipWithError("encoder missing from this libavcodec");
      return;
    }
    for (auto _ : state) {
      if (!encoder.EncodeClip(nullptr)) state.SkipWithError("encode failed");
    }
  }
  LibavcodecEncoder fresh(name, kilobits);
  fresh.EncodeClip(&stream);
  fresh.Flush(&stream);
  Report(state, stream);
}

void BM_Mp2Libavcodec(benchmark::State& state) { EncodeWithLibavcodec(state, "mp2"); }
void BM_Mp3Libmp3lame(benchmark::State& state) { EncodeWithLibavcodec(state, "libmp3lame"); }
BENCHMARK(BM_Mp2Libavcodec)->Arg(128)->Arg(192);
BENCHMARK(BM_Mp3Libmp3lame)->Arg(128)->Arg(192);

}  // namespace
