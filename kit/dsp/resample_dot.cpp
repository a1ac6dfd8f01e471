#include "kit/dsp/resample_dot.h"

namespace {
KitDotRows selectedRows = DotF32Rows_C;
}  // namespace

void DotF32Rows_C(const KitDotBatch& batch, int count, float* sums) {
  for (int k = 0; k < kKitDotBatch; ++k) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += batch.samples[k][i] * batch.taps[k][i];
    sums[k] = sum;
  }
}

KitDotRows KitResampleDotRows() { return selectedRows; }

void KitSelectResampleKernels(KitCpuLevel level) {
  switch (level) {
    case KitCpuLevel::Scalar: selectedRows = DotF32Rows_C; break;
    case KitCpuLevel::SSE2: selectedRows = DotF32Rows_SSE2; break;
    case KitCpuLevel::AVX2: selectedRows = DotF32Rows_AVX2; break;
  }
}
