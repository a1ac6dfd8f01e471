// Pictures per second of 640x480 MPEG-1 and VP8 streams through the decoder
// components, next to plain libavcodec and libvpx decoding of the same
// packets.
#include <benchmark/benchmark.h>

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include "core/codec/video_decoder_mpeg2.h"
#include "core/codec/video_decoder_vp80.h"
#include "kit/media/av_handles.h"
#include "tests/core/codec/codec_fixtures.h"
#include "tests/support/component_ref.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPictures = 60;

struct Streams {
  std::vector<Bytes> mpeg1;
  std::vector<Bytes> vp8;
};

const Streams& TestStreams() {
  static const Streams streams = [] {
    ScratchFolder folder;
    const std::string source = "-f lavfi -i testsrc=size=640x480:rate=25 -frames:v " + std::to_string(kPictures);
    const std::string m1v = folder.File("bench.m1v");
    const std::string ivf = folder.File("bench.ivf");
    Streams made;
    if (RunFfmpeg(source + " -c:v mpeg1video -q:v 4 -g 12 -bf 2 -f rawvideo " + m1v)) {
      made.mpeg1 = SplitMpegVideoPictures(ReadBytes(m1v));
    }
    if (RunFfmpeg(source + " -c:v libvpx -b:v 2M -g 30 -auto-alt-ref 0 -f ivf " + ivf)) {
      made.vp8 = ReadIvfFrames(ReadBytes(ivf));
    }
    return made;
  }();
  return streams;
}

template <class Interface>
void DecodeThroughComponent(benchmark::State& state, CoreComponentFactory factory, const std::vector<Bytes>& packets) {
  if (packets.empty()) {
    state.SkipWithError("the ffmpeg program could not make the stream");
    return;
  }
  std::int64_t pictures = 0;
  for (auto _ : state) {
    auto decoder = MakeComponent<Interface>(factory);
    const FrameSize size{kWidth, kHeight};
    decoder->Init(&size);
    VideoFrameDesc frame{};
    for (const Bytes& packet : packets) {
      frame.format = CORE_PIXFMT_YV12;
      if (decoder->Decode(packet.data(), static_cast<int>(packet.size()), &frame) == S_OK) ++pictures;
      benchmark::DoNotOptimize(frame.plane[0]);
    }
  }
  state.SetItemsProcessed(pictures);
}

void BM_Mpeg1Component(benchmark::State& state) {
  DecodeThroughComponent<IVideoDecoder_MPEG2>(state, CreateVideoDecoder_MPEG2, TestStreams().mpeg1);
}

void BM_Vp8Component(benchmark::State& state) {
  DecodeThroughComponent<IVideoDecoder_VP80>(state, CreateVideoDecoder_VP80, TestStreams().vp8);
}

void BM_Mpeg1PlainLibavcodec(benchmark::State& state) {
  const std::vector<Bytes>& packets = TestStreams().mpeg1;
  if (packets.empty()) {
    state.SkipWithError("the ffmpeg program could not make the stream");
    return;
  }
  std::int64_t pictures = 0;
  AvPacketPtr packet(av_packet_alloc());
  AvFramePtr frame(av_frame_alloc());
  for (auto _ : state) {
    AvCodecContextPtr context = OpenAvDecoder(avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO), 1, AV_EF_CRCCHECK);
    for (const Bytes& data : packets) {
      packet->data = const_cast<BYTE*>(data.data());
      packet->size = static_cast<int>(data.size());
      avcodec_send_packet(context.get(), packet.get());
      if (avcodec_receive_frame(context.get(), frame.get()) == 0) {
        ++pictures;
        av_frame_unref(frame.get());
      }
    }
  }
  packet->data = nullptr;
  packet->size = 0;
  state.SetItemsProcessed(pictures);
}

void BM_Vp8PlainLibvpx(benchmark::State& state) {
  const std::vector<Bytes>& packets = TestStreams().vp8;
  if (packets.empty()) {
    state.SkipWithError("the ffmpeg program could not make the stream");
    return;
  }
  std::int64_t pictures = 0;
  for (auto _ : state) {
    vpx_codec_ctx_t context{};
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    vpx_codec_dec_init(&context, vpx_codec_vp8_dx(), &config, 0);
    for (const Bytes& data : packets) {
      vpx_codec_decode(&context, data.data(), static_cast<unsigned int>(data.size()), nullptr, 0);
      vpx_codec_iter_t iterator = nullptr;
      const vpx_image_t* image = vpx_codec_get_frame(&context, &iterator);
      benchmark::DoNotOptimize(image);
      pictures += image != nullptr;
    }
    vpx_codec_destroy(&context);
  }
  state.SetItemsProcessed(pictures);
}

}  // namespace

BENCHMARK(BM_Mpeg1Component)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Mpeg1PlainLibavcodec)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Vp8Component)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Vp8PlainLibvpx)->Unit(benchmark::kMillisecond)->MinTime(2.0);
