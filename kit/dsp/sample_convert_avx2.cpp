#include <immintrin.h>

#include "kit/dsp/sample_convert_rows.h"

namespace {

// As the SSE2 rows: cvtps gives INT32_MIN for a NaN and for anything out of
// range, and a positive overflow is flipped to INT32_MAX.
inline __m256i ToInt32Saturated(__m256 scaled) {
  const __m256 tooLarge = _mm256_cmp_ps(scaled, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ);
  return _mm256_xor_si256(_mm256_cvtps_epi32(scaled), _mm256_castps_si256(tooLarge));
}

void FloatToS16Whole(const float* src, int16_t* dst, std::size_t count) {
  const __m256 scale = _mm256_set1_ps(32768.0f);
  for (std::size_t i = 0; i < count; i += 16) {
    const __m256i low = ToInt32Saturated(_mm256_mul_ps(_mm256_loadu_ps(src + i), scale));
    const __m256i high = ToInt32Saturated(_mm256_mul_ps(_mm256_loadu_ps(src + i + 8), scale));
    // packs works within 128-bit lanes; put the four quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), packed);
  }
}

void FloatToS32Whole(const float* src, int32_t* dst, std::size_t count) {
  const __m256 scale = _mm256_set1_ps(2147483648.0f);
  for (std::size_t i = 0; i < count; i += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        ToInt32Saturated(_mm256_mul_ps(_mm256_loadu_ps(src + i), scale)));
  }
}

void S16ToFloatWhole(const int16_t* src, float* dst, std::size_t count) {
  const __m256 scale = _mm256_set1_ps(1.0f / 32768.0f);
  for (std::size_t i = 0; i < count; i += 8) {
    const __m256i samples = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(samples), scale));
  }
}

void S32ToFloatWhole(const int32_t* src, float* dst, std::size_t count) {
  const __m256 scale = _mm256_set1_ps(1.0f / 2147483648.0f);
  for (std::size_t i = 0; i < count; i += 8) {
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(samples), scale));
  }
}

}  // namespace

const SampleConvertRows kSampleConvertRowsAVX2 = {
    KitAnyRow<FloatToS16Whole, FloatToS16Row_C, 16, float, int16_t>,
    KitAnyRow<FloatToS32Whole, FloatToS32Row_C, 8, float, int32_t>,
    KitAnyRow<S16ToFloatWhole, S16ToFloatRow_C, 8, int16_t, float>,
    KitAnyRow<S32ToFloatWhole, S32ToFloatRow_C, 8, int32_t, float>,
};
