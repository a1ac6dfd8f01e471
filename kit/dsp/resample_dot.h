// The inner products at the heart of the polyphase filter, four at a time:
// samples already converted to float against float taps, a multiple of 4
// of them. Working on four outputs at once shares the final horizontal
// additions and the call among them. The C rows are the reference; the
// vector rows add in another order, so they may differ from it in the last
// bits of each float sum.
#pragma once

#include "kit/dsp/dispatch.h"

inline constexpr int kKitDotBatch = 4;

struct KitDotBatch {
  const float* samples[kKitDotBatch];
  const float* taps[kKitDotBatch];
};

// sums[k] = the sum over i < count of batch.samples[k][i] x batch.taps[k][i].
using KitDotRows = void (*)(const KitDotBatch& batch, int count, float* sums);

void DotF32Rows_C(const KitDotBatch& batch, int count, float* sums);
void DotF32Rows_SSE2(const KitDotBatch& batch, int count, float* sums);
void DotF32Rows_AVX2(const KitDotBatch& batch, int count, float* sums);

// The rows in use, as last chosen by KitSelectResampleKernels.
KitDotRows KitResampleDotRows();
void KitSelectResampleKernels(KitCpuLevel level);
