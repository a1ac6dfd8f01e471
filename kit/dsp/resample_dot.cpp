#include "kit/dsp/resample_dot.h"

namespace {
KitDotRow selectedRow = DotS16F32Row_C;
}  // namespace

float DotS16F32Row_C(const int16_t* samples, const float* taps, int count) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += static_cast<float>(samples[i]) * taps[i];
  return sum;
}

KitDotRow KitResampleDotRow() { return selectedRow; }

void KitSelectResampleKernels(KitCpuLevel level) {
  switch (level) {
    case KitCpuLevel::Scalar: selectedRow = DotS16F32Row_C; break;
    case KitCpuLevel::SSE2: selectedRow = DotS16F32Row_SSE2; break;
    case KitCpuLevel::AVX2: selectedRow = DotS16F32Row_AVX2; break;
  }
}
