#include "kit/dsp/dispatch.h"

#include "kit/dsp/audio_kernels.h"
#include "kit/dsp/color_convert.h"
#include "kit/dsp/jpeg/jpeg_dct.h"

KitCpuLevel KitDetectCpuLevel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return KitCpuLevel::AVX2;
  return KitCpuLevel::SSE2;  // the x86-64 baseline
}

void KitSelectKernels(KitCpuLevel level) {
  const KitCpuLevel best = KitDetectCpuLevel();
  if (static_cast<int>(level) > static_cast<int>(best)) level = best;
  // Each primitive family adds its selector here.
  KitSelectAudioKernels(level);
  KitSelectColorKernels(level);
  KitSelectJpegKernels(level);
}

void KitInitDispatch() { KitSelectKernels(KitDetectCpuLevel()); }
