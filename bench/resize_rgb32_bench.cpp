// 1920x1080 to 1280x720 RGB32 through the image resizer component, next to
// libswscale with the matching filters when it is installed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/video/image_resizer.h"

#ifdef MORVA_BENCH_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#endif

namespace {

constexpr int kSrcWidth = 1920;
constexpr int kSrcHeight = 1080;
constexpr int kDstWidth = 1280;
constexpr int kDstHeight = 720;

std::vector<BYTE> SourcePicture() {
  std::vector<BYTE> picture(static_cast<std::size_t>(kSrcWidth) * kSrcHeight * 4);
  std::uint32_t state = 12345;
  for (auto& byte : picture) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<BYTE>(state >> 24);
  }
  return picture;
}

void SetPixelCounter(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kDstWidth) * kDstHeight,
                                                benchmark::Counter::kIsIterationInvariantRate,
                                                benchmark::Counter::kIs1000);
}

void BM_ImageResizer(benchmark::State& state) {
  const int interpolation = static_cast<int>(state.range(0));
  const std::vector<BYTE> src = SourcePicture();
  std::vector<BYTE> dst(static_cast<std::size_t>(kDstWidth) * kDstHeight * 4);
  auto* resizer = static_cast<IImageResizer*>(CreateImageResizer(CORE_COMPONENT_VERSION));
  resizer->AddRef();
  if (resizer->Init(4, kSrcWidth, kSrcHeight, kDstWidth, kDstHeight, interpolation) != S_OK) {
    state.SkipWithError("Init failed");
  }
  for (auto _ : state) {
    if (resizer->Resize(src.data(), kSrcWidth * 4, dst.data(), kDstWidth * 4) != S_OK) state.SkipWithError("Resize");
    benchmark::DoNotOptimize(dst.data());
  }
  resizer->Release();
  SetPixelCounter(state);
}
BENCHMARK(BM_ImageResizer)->Arg(IMAGE_RESIZE_LINEAR)->ArgName("linear")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageResizer)->Arg(IMAGE_RESIZE_LANCZOS)->ArgName("lanczos")->Unit(benchmark::kMillisecond);

#ifdef MORVA_BENCH_SWSCALE
void BM_Swscale(benchmark::State& state) {
  const int flags = static_cast<int>(state.range(0));
  const std::vector<BYTE> src = SourcePicture();
  std::vector<BYTE> dst(static_cast<std::size_t>(kDstWidth) * kDstHeight * 4);
  SwsContext* context = sws_getContext(kSrcWidth, kSrcHeight, AV_PIX_FMT_BGRA, kDstWidth, kDstHeight,
                                       AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
  if (context == nullptr) {
    state.SkipWithError("sws_getContext failed");
    return;
  }
  const std::uint8_t* srcPlanes[1] = {src.data()};
  const int srcStrides[1] = {kSrcWidth * 4};
  std::uint8_t* dstPlanes[1] = {dst.data()};
  const int dstStrides[1] = {kDstWidth * 4};
  for (auto _ : state) {
    sws_scale(context, srcPlanes, srcStrides, 0, kSrcHeight, dstPlanes, dstStrides);
    benchmark::DoNotOptimize(dst.data());
  }
  sws_freeContext(context);
  SetPixelCounter(state);
}
BENCHMARK(BM_Swscale)->Arg(SWS_BILINEAR)->ArgName("bilinear")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Swscale)->Arg(SWS_LANCZOS)->ArgName("lanczos")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
