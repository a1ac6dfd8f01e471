// 640x480 pictures per second through the MPEG-1 and MPEG-4 encoder
// components, next to plain libavcodec coding the same pictures with the
// same settings.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/codec/video_encoder_mpeg1.h"
#include "core/codec/video_encoder_mpeg4.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPictures = 16;
constexpr int kQuantiser = 5;
constexpr int kGop = 12;

// Moving content with a little noise, so that motion search and residual
// coding both have work.
struct Sequence {
  Sequence() {
    std::mt19937 random(7);
    for (int n = 0; n < kPictures; ++n) {
      Picture& p = pictures[n];
      p.y.resize(kWidth * kHeight);
      p.u.resize(kWidth * kHeight / 4);
      p.v.resize(kWidth * kHeight / 4);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const bool square = x - 3 * n >= 100 && x - 3 * n < 260 && y >= 120 && y < 280;
          p.y[y * kWidth + x] = static_cast<std::uint8_t>((square ? 200 : 30 + (x + 2 * y) % 160) + random() % 6);
        }
      for (int i = 0; i < kWidth * kHeight / 4; ++i) {
        p.u[i] = static_cast<std::uint8_t>(100 + i % 40);
        p.v[i] = static_cast<std::uint8_t>(150 - i % 30);
      }
    }
  }
  struct Picture {
    std::vector<std::uint8_t> y, u, v;
  } pictures[kPictures];
};

Sequence& Source() {
  static Sequence sequence;
  return sequence;
}

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

template <class Interface, class Settings>
void EncodeThroughComponent(benchmark::State& state, CoreComponentFactory factory, const Settings& settings) {
  auto* encoder = static_cast<Interface*>(factory(CORE_COMPONENT_VERSION));
  encoder->AddRef();
  if (encoder->Init(CORE_PIXFMT_YUV420P, kWidth, kHeight, &settings) != S_OK) {
    state.SkipWithError("Init failed");
    encoder->Release();
    return;
  }
  std::vector<BYTE> out(kWidth * kHeight * 3);
  int pitches[3] = {kWidth, kWidth / 2, kWidth / 2};
  int n = 0;
  for (auto _ : state) {
    Sequence::Picture& p = Source().pictures[n++ % kPictures];
    BYTE* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
    int size = 0, type = 0;
    if (encoder->Encode(planes, pitches, out.data(), &size, &type) != S_OK) state.SkipWithError("Encode failed");
    benchmark::DoNotOptimize(size);
  }
  encoder->Release();
  Finish(state);
}

void BM_Mpeg1Component(benchmark::State& state) {
  const Mpeg1EncoderSettings settings = {25, 1, 0, 0, kQuantiser, kGop};
  EncodeThroughComponent<IVideoEncoder_MPEG1>(state, &CreateVideoEncoder_MPEG1, settings);
}
BENCHMARK(BM_Mpeg1Component);

void BM_Mpeg4Component(benchmark::State& state) {
  const Mpeg4EncoderSettings settings = {25.0f, 0, 0, kQuantiser, kGop, 16, 16, 1};
  EncodeThroughComponent<IVideoEncoder_MPEG4>(state, &CreateVideoEncoder_MPEG4, settings);
}
BENCHMARK(BM_Mpeg4Component);

// The settings the components give libavcodec, set by hand.
void SetFixedQuantiser(AVCodecContext& c, AVFrame& frame) {
  c.width = kWidth;
  c.height = kHeight;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = AVRational{1, 25};
  c.gop_size = kGop;
  c.max_b_frames = 0;
  c.thread_count = 1;
  c.flags |= AV_CODEC_FLAG_QSCALE;
  c.global_quality = kQuantiser * FF_QP2LAMBDA;
  frame.quality = c.global_quality;
  av_opt_set_int(c.priv_data, "sc_threshold", INT_MAX, 0);
}

void EncodeWithLibavcodec(benchmark::State& state, AVCodecID id) {
  const AVCodec* codec = avcodec_find_encoder(id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SetFixedQuantiser(*c, *frame);
  if (id == AV_CODEC_ID_MPEG1VIDEO) {
    c->bit_rate = 0;
    c->mb_decision = FF_MB_DECISION_SIMPLE;
    c->qmin = 2;
    c->qmax = 31;
    c->i_quant_factor = -0.8f;
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    c->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    av_opt_set_int(c->priv_data, "lmin", 2 * FF_QP2LAMBDA, 0);
    av_opt_set_int(c->priv_data, "lmax", 31 * FF_QP2LAMBDA, 0);
  } else {
    c->qmin = 1;
    c->thread_type = FF_THREAD_SLICE;
    c->me_range = 16;
  }
  if (avcodec_open2(c, codec, nullptr) < 0) {
    state.SkipWithError("avcodec_open2 failed");
  } else {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    std::vector<std::uint8_t> out(kWidth * kHeight * 3);
    int n = 0;
    for (auto _ : state) {
      Sequence::Picture& p = Source().pictures[n++ % kPictures];
      frame->data[0] = p.y.data();
      frame->data[1] = p.u.data();
      frame->data[2] = p.v.data();
      frame->linesize[0] = kWidth;
      frame->linesize[1] = frame->linesize[2] = kWidth / 2;
      frame->pts = AV_NOPTS_VALUE;
      if (avcodec_send_frame(c, frame) < 0 || avcodec_receive_packet(c, packet) < 0) {
        state.SkipWithError("encode failed");
        break;
      }
      std::memcpy(out.data(), packet->data, static_cast<std::size_t>(packet->size));
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  Finish(state);
}

void BM_Mpeg1Libavcodec(benchmark::State& state) { EncodeWithLibavcodec(state, AV_CODEC_ID_MPEG1VIDEO); }
BENCHMARK(BM_Mpeg1Libavcodec);

void BM_Mpeg4Libavcodec(benchmark::State& state) { EncodeWithLibavcodec(state, AV_CODEC_ID_MPEG4); }
BENCHMARK(BM_Mpeg4Libavcodec);

}  // namespace
