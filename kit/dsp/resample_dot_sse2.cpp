#include <xmmintrin.h>

#include "kit/dsp/resample_dot.h"

namespace {

// Each row's sum spread over four lanes, two accumulators per row.
inline void Accumulate(const KitDotBatch& batch, int i, __m128* sums) {
#pragma GCC unroll 4
  for (int k = 0; k < kKitDotBatch; ++k) {
    sums[k] = _mm_add_ps(sums[k], _mm_mul_ps(_mm_loadu_ps(batch.samples[k] + i), _mm_loadu_ps(batch.taps[k] + i)));
  }
}

}  // namespace

void DotF32Rows_SSE2(const KitDotBatch& batch, int count, float* sums) {
  static_assert(kKitDotBatch == 4);
  __m128 even[kKitDotBatch];
  __m128 odd[kKitDotBatch];
#pragma GCC unroll 4
  for (int k = 0; k < kKitDotBatch; ++k) even[k] = odd[k] = _mm_setzero_ps();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Accumulate(batch, i, even);
    Accumulate(batch, i + 4, odd);
  }
  if (i < count) Accumulate(batch, i, even);  // the last 4
  __m128 row0 = _mm_add_ps(even[0], odd[0]);
  __m128 row1 = _mm_add_ps(even[1], odd[1]);
  __m128 row2 = _mm_add_ps(even[2], odd[2]);
  __m128 row3 = _mm_add_ps(even[3], odd[3]);
  // Lane k of each transposed vector belongs to row k.
  _MM_TRANSPOSE4_PS(row0, row1, row2, row3);
  _mm_storeu_ps(sums, _mm_add_ps(_mm_add_ps(row0, row1), _mm_add_ps(row2, row3)));
}
