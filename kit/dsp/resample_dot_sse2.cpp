#include <emmintrin.h>

#include "kit/dsp/resample_dot.h"

namespace {

inline __m128 WidenLow(__m128i samples) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16)); }
inline __m128 WidenHigh(__m128i samples) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(samples, samples), 16)); }

}  // namespace

float DotS16F32Row_SSE2(const int16_t* samples, const float* taps, int count) {
  __m128 sum0 = _mm_setzero_ps();
  __m128 sum1 = _mm_setzero_ps();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
    sum0 = _mm_add_ps(sum0, _mm_mul_ps(WidenLow(block), _mm_loadu_ps(taps + i)));
    sum1 = _mm_add_ps(sum1, _mm_mul_ps(WidenHigh(block), _mm_loadu_ps(taps + i + 4)));
  }
  if (i < count) {  // the last 4
    const __m128i block = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i));
    sum0 = _mm_add_ps(sum0, _mm_mul_ps(WidenLow(block), _mm_loadu_ps(taps + i)));
  }
  __m128 sum = _mm_add_ps(sum0, sum1);
  sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
  sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
  return _mm_cvtss_f32(sum);
}
