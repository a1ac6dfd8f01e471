#include <immintrin.h>

#include "kit/dsp/resample_dot.h"

namespace {

inline __m256 Widen8(const int16_t* samples) {
  return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples))));
}

}  // namespace

float DotS16F32Row_AVX2(const int16_t* samples, const float* taps, int count) {
  __m256 sum0 = _mm256_setzero_ps();
  __m256 sum1 = _mm256_setzero_ps();
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    sum0 = _mm256_fmadd_ps(Widen8(samples + i), _mm256_loadu_ps(taps + i), sum0);
    sum1 = _mm256_fmadd_ps(Widen8(samples + i + 8), _mm256_loadu_ps(taps + i + 8), sum1);
  }
  if (i + 8 <= count) {
    sum0 = _mm256_fmadd_ps(Widen8(samples + i), _mm256_loadu_ps(taps + i), sum0);
    i += 8;
  }
  __m256 sum8 = _mm256_add_ps(sum0, sum1);
  __m128 sum = _mm_add_ps(_mm256_castps256_ps128(sum8), _mm256_extractf128_ps(sum8, 1));
  if (i < count) {  // the last 4
    const __m128i block = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i)));
    sum = _mm_fmadd_ps(_mm_cvtepi32_ps(block), _mm_loadu_ps(taps + i), sum);
  }
  sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
  return _mm_cvtss_f32(sum);
}
