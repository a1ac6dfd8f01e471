#include <emmintrin.h>

#include "kit/dsp/layer3_rows.h"

// The 32 bands of a row in eight vectors of four, each summed over n in
// the C row's order.
void Layer3Mdct_SSE2(const float* in, float* out) {
  const float* weights = Layer3MdctWeights();
  constexpr int kVectors = kLayer3RowBands / 4;
  for (int k = 0; k < kLayer3MdctOut; ++k) {
    __m128 sums[kVectors];
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) sums[v] = _mm_setzero_ps();
    for (int n = 0; n < kLayer3MdctIn; ++n) {
      const __m128 weight = _mm_set1_ps(weights[k * kLayer3MdctIn + n]);
      const float* x = in + n * kLayer3RowBands;
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) sums[v] = _mm_add_ps(sums[v], _mm_mul_ps(weight, _mm_loadu_ps(x + 4 * v)));
    }
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) _mm_storeu_ps(out + k * kLayer3RowBands + 4 * v, sums[v]);
  }
}

float Layer3Power_SSE2(const float* lines, float* powered) {
  const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 peak = _mm_setzero_ps();
  for (int i = 0; i < kLayer3RowLines; i += 4) {
    const __m128 magnitude = _mm_and_ps(_mm_loadu_ps(lines + i), magnitudeMask);
    const __m128 p = _mm_sqrt_ps(_mm_mul_ps(magnitude, _mm_sqrt_ps(magnitude)));
    _mm_storeu_ps(powered + i, p);
    peak = _mm_max_ps(peak, p);
  }
  peak = _mm_max_ps(peak, _mm_shuffle_ps(peak, peak, _MM_SHUFFLE(1, 0, 3, 2)));
  peak = _mm_max_ps(peak, _mm_shuffle_ps(peak, peak, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(peak);
}

void Layer3Quantize_SSE2(const float* powered, float step, float rounding, int* values) {
  const __m128 s = _mm_set1_ps(step), r = _mm_set1_ps(rounding);
  for (int i = 0; i < kLayer3RowLines; i += 4) {
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(powered + i), s), r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i), _mm_cvttps_epi32(scaled));
  }
}
