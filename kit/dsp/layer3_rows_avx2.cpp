#include <immintrin.h>

#include "kit/dsp/layer3_rows.h"

// The 32 bands of a row in four vectors of eight, each summed over n in
// the C row's order with fused multiply-adds.
void Layer3Mdct_AVX2(const float* in, float* out) {
  const float* weights = Layer3MdctWeights();
  constexpr int kVectors = kLayer3RowBands / 8;
  for (int k = 0; k < kLayer3MdctOut; ++k) {
    __m256 sums[kVectors];
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) sums[v] = _mm256_setzero_ps();
    for (int n = 0; n < kLayer3MdctIn; ++n) {
      const __m256 weight = _mm256_set1_ps(weights[k * kLayer3MdctIn + n]);
      const float* x = in + n * kLayer3RowBands;
#pragma GCC unroll 4
      for (int v = 0; v < kVectors; ++v) sums[v] = _mm256_fmadd_ps(weight, _mm256_loadu_ps(x + 8 * v), sums[v]);
    }
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) _mm256_storeu_ps(out + k * kLayer3RowBands + 8 * v, sums[v]);
  }
}

float Layer3Power_AVX2(const float* lines, float* powered) {
  const __m256 magnitudeMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  __m256 peak = _mm256_setzero_ps();
  for (int i = 0; i < kLayer3RowLines; i += 8) {
    const __m256 magnitude = _mm256_and_ps(_mm256_loadu_ps(lines + i), magnitudeMask);
    const __m256 p = _mm256_sqrt_ps(_mm256_mul_ps(magnitude, _mm256_sqrt_ps(magnitude)));
    _mm256_storeu_ps(powered + i, p);
    peak = _mm256_max_ps(peak, p);
  }
  __m128 half = _mm_max_ps(_mm256_castps256_ps128(peak), _mm256_extractf128_ps(peak, 1));
  half = _mm_max_ps(half, _mm_shuffle_ps(half, half, _MM_SHUFFLE(1, 0, 3, 2)));
  half = _mm_max_ps(half, _mm_shuffle_ps(half, half, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(half);
}

void Layer3Quantize_AVX2(const float* powered, float step, float rounding, int* values) {
  const __m256 s = _mm256_set1_ps(step), r = _mm256_set1_ps(rounding);
  for (int i = 0; i < kLayer3RowLines; i += 8) {
    const __m256 scaled = _mm256_fmadd_ps(_mm256_loadu_ps(powered + i), s, r);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), _mm256_cvttps_epi32(scaled));
  }
}
