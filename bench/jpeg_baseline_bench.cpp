// Baseline encoding of a 1920x1080 picture at quality 75 through the JPEG
// encoder component, next to libturbojpeg when it is available.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/jpeg/jpeg_encoder.h"
#include "kit/dsp/dispatch.h"

#ifdef MORVA_BENCH_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kQuality = 75;

std::vector<uint8_t> Pattern(int width, int height, int seed) {
  std::vector<uint8_t> plane(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      plane[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(
          128 + 90 * std::sin((x + seed) / 37.0) * std::cos(y / 23.0) + ((x * 31 + y * 17 + seed) % 13));
  return plane;
}

struct Picture {
  std::vector<uint8_t> y = Pattern(kWidth, kHeight, 0);
  std::vector<uint8_t> u = Pattern(kWidth / 2, kHeight / 2, 7);
  std::vector<uint8_t> v = Pattern(kWidth / 2, kHeight / 2, 13);
  std::vector<uint8_t> bgr = MakeBgr();

  std::vector<uint8_t> MakeBgr() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0; i < y.size(); ++i) {
      pixels[3 * i] = y[i];
      pixels[3 * i + 1] = static_cast<uint8_t>(255 - y[i]);
      pixels[3 * i + 2] = static_cast<uint8_t>(y[i] / 2 + 64);
    }
    return pixels;
  }
};

const Picture& SharedPicture() {
  static const Picture picture;
  return picture;
}

// state.range(0) is the kit level the kernels are picked for.
void EncodeWithComponent(benchmark::State& state, int format) {
  KitSelectKernels(static_cast<KitCpuLevel>(state.range(0)));
  const Picture& picture = SharedPicture();
  auto* encoder = static_cast<IJpegEncoder*>(CreateJpegEncoder(CORE_COMPONENT_VERSION));
  encoder->AddRef();
  encoder->Init(format, kWidth, kHeight);
  const bool yuv = format == CORE_PIXFMT_YUV420P;
  BYTE* planes[3] = {const_cast<BYTE*>(yuv ? picture.y.data() : picture.bgr.data()), const_cast<BYTE*>(picture.u.data()),
                     const_cast<BYTE*>(picture.v.data())};
  int pitches[3] = {yuv ? kWidth : kWidth * 3, kWidth / 2, kWidth / 2};
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 3);
  int size = 0;
  for (auto _ : state) {
    size = static_cast<int>(out.size());
    if (encoder->Encode(planes, pitches, out.data(), &size, kQuality) != S_OK) state.SkipWithError("Encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  encoder->Release();
  KitInitDispatch();
  state.counters["bytes"] = size;
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ComponentYuv420(benchmark::State& state) { EncodeWithComponent(state, CORE_PIXFMT_YUV420P); }
void BM_ComponentRgb24(benchmark::State& state) { EncodeWithComponent(state, CORE_PIXFMT_RGB24); }
BENCHMARK(BM_ComponentYuv420)
    ->ArgName("level")
    ->Arg(static_cast<int>(KitCpuLevel::Scalar))
    ->Arg(static_cast<int>(KitCpuLevel::AVX2))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentRgb24)
    ->ArgName("level")
    ->Arg(static_cast<int>(KitCpuLevel::Scalar))
    ->Arg(static_cast<int>(KitCpuLevel::AVX2))
    ->Unit(benchmark::kMillisecond);

#ifdef MORVA_BENCH_TURBOJPEG
void BM_TurboJpegYuv420(benchmark::State& state) {
  const Picture& picture = SharedPicture();
  tjhandle handle = tjInitCompress();
  const unsigned char* planes[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
  const int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
  std::vector<unsigned char> out(tjBufSize(kWidth, kHeight, TJSAMP_420));
  unsigned long size = 0;
  for (auto _ : state) {
    unsigned char* target = out.data();
    size = out.size();
    if (tjCompressFromYUVPlanes(handle, planes, kWidth, strides, kHeight, TJSAMP_420, &target, &size, kQuality,
                                TJFLAG_NOREALLOC) != 0)
      state.SkipWithError("tjCompressFromYUVPlanes failed");
  }
  tjDestroy(handle);
  state.counters["bytes"] = static_cast<double>(size);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_TurboJpegRgb24(benchmark::State& state) {
  const Picture& picture = SharedPicture();
  tjhandle handle = tjInitCompress();
  std::vector<unsigned char> out(tjBufSize(kWidth, kHeight, TJSAMP_444));
  unsigned long size = 0;
  for (auto _ : state) {
    unsigned char* target = out.data();
    size = out.size();
    if (tjCompress2(handle, picture.bgr.data(), kWidth, kWidth * 3, kHeight, TJPF_BGR, &target, &size, TJSAMP_444,
                    kQuality, TJFLAG_NOREALLOC) != 0)
      state.SkipWithError("tjCompress2 failed");
  }
  tjDestroy(handle);
  state.counters["bytes"] = static_cast<double>(size);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TurboJpegYuv420)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpegRgb24)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
