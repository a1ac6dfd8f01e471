// Stereo 44.1 to 48 kHz, filter length 64, 512 frames per call: our
// resampler next to libswresample and libspeexdsp set up for about the same
// filter (where they are installed). Items are input frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/audio/audio_component_factories.h"
#include "core/audio/audio_resampler_interface.h"
#include "kit/dsp/dispatch.h"

#ifdef MORVA_BENCH_SWRESAMPLE
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#endif
#ifdef MORVA_BENCH_SPEEXDSP
#include <speex/speex_resampler.h>
#endif

namespace {

constexpr int kInRate = 44100;
constexpr int kOutRate = 48000;
constexpr int kBlock = 512;
constexpr int kChannels = 2;

std::vector<short> StereoMusic() {
  std::vector<short> samples(kBlock * kChannels);
  for (int i = 0; i < kBlock; ++i) {
    samples[2 * i] = static_cast<short>(12000 * std::sin(i * 0.031) + 4000 * std::sin(i * 0.77));
    samples[2 * i + 1] = static_cast<short>(10000 * std::sin(i * 0.013 + 1));
  }
  return samples;
}

std::vector<short> OutputRoom() { return std::vector<short>((kBlock * kOutRate / kInRate + 4) * kChannels); }

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                  benchmark::Counter::kIsRate);
}

void BM_Resampler_Morva(benchmark::State& state) {
  KitSelectKernels(static_cast<KitCpuLevel>(state.range(0)));
  auto* resampler = CreateCoreComponent<IAudioResampler>(CreateAudioResampler);
  resampler->AddRef();
  resampler->Init(CORE_SAMPLEFMT_S16, kChannels, kInRate, kOutRate, 64);
  const std::vector<short> in = StereoMusic();
  std::vector<short> out = OutputRoom();
  for (auto _ : state) benchmark::DoNotOptimize(resampler->Process(in.data(), kBlock, out.data()));
  resampler->Release();
  KitInitDispatch();
  Finish(state);
}
BENCHMARK(BM_Resampler_Morva)
    ->Arg(static_cast<int>(KitCpuLevel::Scalar))
    ->Arg(static_cast<int>(KitCpuLevel::SSE2))
    ->Arg(static_cast<int>(KitCpuLevel::AVX2));

#ifdef MORVA_BENCH_SWRESAMPLE
// 64 taps, Kaiser beta 9, cut-off 0.95, exact phases.
void BM_Resampler_Swresample(benchmark::State& state) {
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &stereo, AV_SAMPLE_FMT_S16, kInRate, 0, nullptr);
  av_opt_set_int(swr, "filter_size", 64, 0);
  av_opt_set_int(swr, "filter_type", SWR_FILTER_TYPE_KAISER, 0);
  av_opt_set_int(swr, "kaiser_beta", 9, 0);
  av_opt_set_double(swr, "cutoff", 0.95, 0);
  av_opt_set_int(swr, "exact_rational", 1, 0);
  av_opt_set_int(swr, "linear_interp", 0, 0);
  if (swr_init(swr) < 0) {
    state.SkipWithError("swr_init failed");
    swr_free(&swr);
    return;
  }
  const std::vector<short> in = StereoMusic();
  std::vector<short> out = OutputRoom();
  const auto* inPlanes = reinterpret_cast<const uint8_t*>(in.data());
  auto* outPlanes = reinterpret_cast<uint8_t*>(out.data());
  const int room = static_cast<int>(out.size() / kChannels);
  for (auto _ : state) benchmark::DoNotOptimize(swr_convert(swr, &outPlanes, room, &inPlanes, kBlock));
  swr_free(&swr);
  Finish(state);
}
BENCHMARK(BM_Resampler_Swresample);
#endif

#ifdef MORVA_BENCH_SPEEXDSP
// Quality 4: 64 taps, Kaiser window, cut-off 0.94 when upsampling.
void BM_Resampler_Speexdsp(benchmark::State& state) {
  int error = 0;
  SpeexResamplerState* speex = speex_resampler_init(kChannels, kInRate, kOutRate, 4, &error);
  if (speex == nullptr) {
    state.SkipWithError("speex_resampler_init failed");
    return;
  }
  speex_resampler_skip_zeros(speex);
  const std::vector<short> in = StereoMusic();
  std::vector<short> out = OutputRoom();
  for (auto _ : state) {
    spx_uint32_t inFrames = kBlock;
    spx_uint32_t outFrames = static_cast<spx_uint32_t>(out.size() / kChannels);
    speex_resampler_process_interleaved_int(speex, in.data(), &inFrames, out.data(), &outFrames);
    benchmark::DoNotOptimize(outFrames);
  }
  speex_resampler_destroy(speex);
  Finish(state);
}
BENCHMARK(BM_Resampler_Speexdsp);
#endif

}  // namespace
