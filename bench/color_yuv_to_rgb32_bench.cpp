// 4:2:0 to 32-bit BGRA of one 1920x1080 picture, BT.601 studio range: the
// kit at each level, libswscale and libyuv on the same picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kit/dsp/color_convert.h"

#ifdef MORVA_BENCH_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#endif
#ifdef MORVA_BENCH_LIBYUV
#include <libyuv/convert_argb.h>
#endif

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Picture {
  Picture() : y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4), argb(kWidth * kHeight * 4) {
    std::mt19937 random(1);
    for (auto* plane : {&y, &u, &v})
      for (uint8_t& sample : *plane) sample = static_cast<uint8_t>(random());
  }
  std::vector<uint8_t> y, u, v, argb;
};

Picture& SharedPicture() {
  static Picture picture;
  return picture;
}

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_Kit(benchmark::State& state) {
  KitSelectKernels(static_cast<KitCpuLevel>(state.range(0)));
  Picture& p = SharedPicture();
  const KitPlanes420<const uint8_t> planes = {{p.y.data(), p.u.data(), p.v.data()}, {kWidth, kWidth / 2, kWidth / 2}};
  for (auto _ : state) {
    KitYuv420ToRgb(planes, p.argb.data(), kWidth * 4, kWidth, kHeight, KitRgbFormat::Rgb32);
    benchmark::ClobberMemory();
  }
  KitInitDispatch();
  Finish(state);
}
BENCHMARK(BM_Kit)
    ->ArgName("level")
    ->Arg(static_cast<int>(KitCpuLevel::Scalar))
    ->Arg(static_cast<int>(KitCpuLevel::SSE2))
    ->Arg(static_cast<int>(KitCpuLevel::AVX2));

#ifdef MORVA_BENCH_SWSCALE
void BM_Swscale(benchmark::State& state) {
  Picture& p = SharedPicture();
  SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (context == nullptr) {
    state.SkipWithError("no swscale context");
    return;
  }
  const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(context, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
  const uint8_t* src[4] = {p.y.data(), p.u.data(), p.v.data(), nullptr};
  const int srcStride[4] = {kWidth, kWidth / 2, kWidth / 2, 0};
  uint8_t* dst[4] = {p.argb.data(), nullptr, nullptr, nullptr};
  const int dstStride[4] = {kWidth * 4, 0, 0, 0};
  for (auto _ : state) {
    sws_scale(context, src, srcStride, 0, kHeight, dst, dstStride);
    benchmark::ClobberMemory();
  }
  sws_freeContext(context);
  Finish(state);
}
BENCHMARK(BM_Swscale);
#endif

#ifdef MORVA_BENCH_LIBYUV
void BM_Libyuv(benchmark::State& state) {
  Picture& p = SharedPicture();
  for (auto _ : state) {
    libyuv::I420ToARGB(p.y.data(), kWidth, p.u.data(), kWidth / 2, p.v.data(), kWidth / 2, p.argb.data(), kWidth * 4,
                       kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_Libyuv);
#endif

}  // namespace
