#include <emmintrin.h>

#include "kit/dsp/sample_convert_rows.h"

namespace {

// cvtps gives INT32_MIN for a NaN and for anything out of range; flipping
// every bit of a positive overflow makes it INT32_MAX.
inline __m128i ToInt32Saturated(__m128 scaled) {
  const __m128 tooLarge = _mm_cmpge_ps(scaled, _mm_set1_ps(2147483648.0f));
  return _mm_xor_si128(_mm_cvtps_epi32(scaled), _mm_castps_si128(tooLarge));
}

inline __m128i LoadS16(const int16_t* src) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)); }

void FloatToS16Whole(const float* src, int16_t* dst, std::size_t count) {
  const __m128 scale = _mm_set1_ps(32768.0f);
  for (std::size_t i = 0; i < count; i += 8) {
    const __m128i low = ToInt32Saturated(_mm_mul_ps(_mm_loadu_ps(src + i), scale));
    const __m128i high = ToInt32Saturated(_mm_mul_ps(_mm_loadu_ps(src + i + 4), scale));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(low, high));
  }
}

void FloatToS32Whole(const float* src, int32_t* dst, std::size_t count) {
  const __m128 scale = _mm_set1_ps(2147483648.0f);
  for (std::size_t i = 0; i < count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), ToInt32Saturated(_mm_mul_ps(_mm_loadu_ps(src + i), scale)));
  }
}

void S16ToFloatWhole(const int16_t* src, float* dst, std::size_t count) {
  const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
  for (std::size_t i = 0; i < count; i += 8) {
    const __m128i samples = LoadS16(src + i);
    // Each sample into the top half of a 32-bit lane, then shifted down with its sign.
    const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16);
    const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(samples, samples), 16);
    _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
    _mm_storeu_ps(dst + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
  }
}

void S32ToFloatWhole(const int32_t* src, float* dst, std::size_t count) {
  const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f);
  for (std::size_t i = 0; i < count; i += 4) {
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(samples), scale));
  }
}

}  // namespace

const SampleConvertRows kSampleConvertRowsSSE2 = {
    KitAnyRow<FloatToS16Whole, FloatToS16Row_C, 8, float, int16_t>,
    KitAnyRow<FloatToS32Whole, FloatToS32Row_C, 4, float, int32_t>,
    KitAnyRow<S16ToFloatWhole, S16ToFloatRow_C, 8, int16_t, float>,
    KitAnyRow<S32ToFloatWhole, S32ToFloatRow_C, 4, int32_t, float>,
};
