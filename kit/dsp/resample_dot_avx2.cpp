#include <immintrin.h>

#include "kit/dsp/resample_dot.h"

namespace {

// Each row's sum spread over eight lanes, two accumulators per row, so
// that eight independent chains of multiply-adds keep the units busy.
inline void Accumulate(const KitDotBatch& batch, int i, __m256* sums) {
#pragma GCC unroll 4
  for (int k = 0; k < kKitDotBatch; ++k) {
    sums[k] = _mm256_fmadd_ps(_mm256_loadu_ps(batch.samples[k] + i), _mm256_loadu_ps(batch.taps[k] + i), sums[k]);
  }
}

}  // namespace

void DotF32Rows_AVX2(const KitDotBatch& batch, int count, float* sums) {
  static_assert(kKitDotBatch == 4);
  __m256 even[kKitDotBatch];
  __m256 odd[kKitDotBatch];
#pragma GCC unroll 4
  for (int k = 0; k < kKitDotBatch; ++k) even[k] = odd[k] = _mm256_setzero_ps();
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    Accumulate(batch, i, even);
    Accumulate(batch, i + 8, odd);
  }
  if (i + 8 <= count) {
    Accumulate(batch, i, even);
    i += 8;
  }
  if (i < count) {  // the last 4, read without touching the 4 after them
    const __m256i lowFour = _mm256_setr_epi32(-1, -1, -1, -1, 0, 0, 0, 0);
#pragma GCC unroll 4
    for (int k = 0; k < kKitDotBatch; ++k) {
      odd[k] = _mm256_fmadd_ps(_mm256_maskload_ps(batch.samples[k] + i, lowFour),
                               _mm256_maskload_ps(batch.taps[k] + i, lowFour), odd[k]);
    }
  }
  __m256 rows[kKitDotBatch];
#pragma GCC unroll 4
  for (int k = 0; k < kKitDotBatch; ++k) rows[k] = _mm256_add_ps(even[k], odd[k]);
  // Pairwise sums leave, in each 128-bit half, one lane per row.
  const __m256 pairs = _mm256_hadd_ps(_mm256_hadd_ps(rows[0], rows[1]), _mm256_hadd_ps(rows[2], rows[3]));
  _mm_storeu_ps(sums, _mm_add_ps(_mm256_castps256_ps128(pairs), _mm256_extractf128_ps(pairs, 1)));
}
