// The channel mixer's 5.1-to-stereo kernels (0x3F to 0x3) in the three
// sample types, 1024 frames per call. Items are frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/audio/audio_component_factories.h"
#include "core/audio/channel_mixer_interface.h"

namespace {

constexpr int kFrames = 1024;

template <class Sample, int format>
void BM_Mixer_51ToStereo(benchmark::State& state) {
  auto* mixer = CreateCoreComponent<IChannelMixer>(CreateChannelMixer);
  mixer->AddRef();
  mixer->Init(format, 0x3F, 0x3);
  std::vector<Sample> in(kFrames * 6);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<Sample>((i % 97) * (format == CORE_SAMPLEFMT_FLOAT ? 0.001 : 50.0));
  std::vector<Sample> out(kFrames * 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mixer->Mix(in.data(), kFrames, out.data()));
    benchmark::ClobberMemory();
  }
  mixer->Release();
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kFrames),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer_51ToStereo<int16_t, CORE_SAMPLEFMT_S16>)->Name("BM_Mixer_51ToStereo/S16");
BENCHMARK(BM_Mixer_51ToStereo<int32_t, CORE_SAMPLEFMT_S32>)->Name("BM_Mixer_51ToStereo/S32");
BENCHMARK(BM_Mixer_51ToStereo<float, CORE_SAMPLEFMT_FLOAT>)->Name("BM_Mixer_51ToStereo/FLOAT");

}  // namespace
