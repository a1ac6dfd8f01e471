// AVX2 forward DCT: the eight lines of a unit in eight registers, so that one
// butterfly network transforms all columns at once; a transpose turns the rows
// into columns for the second pass and another puts the result back in
// natural order.
#include <immintrin.h>

#include "kit/dsp/jpeg/jpeg_aan.h"
#include "kit/dsp/jpeg/jpeg_dct_kernels.h"

namespace {

__m256 LoadLine(const uint8_t* line) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line))));
}

__m256 LoadLine(const uint16_t* line) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line))));
}

[[gnu::always_inline]] inline void Transpose(__m256 (&m)[8]) {
  const __m256 t0 = _mm256_unpacklo_ps(m[0], m[1]), t1 = _mm256_unpackhi_ps(m[0], m[1]);
  const __m256 t2 = _mm256_unpacklo_ps(m[2], m[3]), t3 = _mm256_unpackhi_ps(m[2], m[3]);
  const __m256 t4 = _mm256_unpacklo_ps(m[4], m[5]), t5 = _mm256_unpackhi_ps(m[4], m[5]);
  const __m256 t6 = _mm256_unpacklo_ps(m[6], m[7]), t7 = _mm256_unpackhi_ps(m[6], m[7]);
  const __m256 q0 = _mm256_shuffle_ps(t0, t2, 0x44), q1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 q2 = _mm256_shuffle_ps(t1, t3, 0x44), q3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 q4 = _mm256_shuffle_ps(t4, t6, 0x44), q5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 q6 = _mm256_shuffle_ps(t5, t7, 0x44), q7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  m[0] = _mm256_permute2f128_ps(q0, q4, 0x20);
  m[1] = _mm256_permute2f128_ps(q1, q5, 0x20);
  m[2] = _mm256_permute2f128_ps(q2, q6, 0x20);
  m[3] = _mm256_permute2f128_ps(q3, q7, 0x20);
  m[4] = _mm256_permute2f128_ps(q0, q4, 0x31);
  m[5] = _mm256_permute2f128_ps(q1, q5, 0x31);
  m[6] = _mm256_permute2f128_ps(q2, q6, 0x31);
  m[7] = _mm256_permute2f128_ps(q3, q7, 0x31);
}

[[gnu::always_inline]] inline void Butterflies(__m256 (&m)[8]) { kit_jpeg::AanForward8(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]); }

// The scalar rounding (halves away from zero, limited to 16 bits) on a line.
__m256i QuantiseLine(__m256 value, const float* factors) {
  const __m256 scaled = _mm256_mul_ps(value, _mm256_load_ps(factors));
  const __m256 half = _mm256_or_ps(_mm256_and_ps(scaled, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(0.5f));
  const __m256 rounded = _mm256_add_ps(scaled, half);
  const __m256 limited = _mm256_max_ps(_mm256_min_ps(rounded, _mm256_set1_ps(32767.0f)), _mm256_set1_ps(-32768.0f));
  return _mm256_cvttps_epi32(limited);
}

template <class Sample>
void DctQuant(const Sample* samples, int step, const float* factors, int16_t* out) {
  const __m256 levelShift = _mm256_set1_ps(sizeof(Sample) == 1 ? 128.0f : 2048.0f);
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
  __m256 m[8];
  for (int y = 0; y < 8; ++y)
    m[y] = _mm256_sub_ps(LoadLine(reinterpret_cast<const Sample*>(bytes + static_cast<long>(y) * step)), levelShift);
  Butterflies(m);  // down the columns
  Transpose(m);
  Butterflies(m);  // along the rows
  Transpose(m);
  for (int v = 0; v < 8; v += 2) {
    const __m256i packed = _mm256_packs_epi32(QuantiseLine(m[v], factors + 8 * v), QuantiseLine(m[v + 1], factors + 8 * v + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * v), _mm256_permute4x64_epi64(packed, 0xD8));
  }
}

}  // namespace

namespace kit_jpeg {

void DctQuant8Avx2(const uint8_t* samples, int step, const float* factors, int16_t* out) {
  DctQuant(samples, step, factors, out);
}

void DctQuant12Avx2(const uint16_t* samples, int step, const float* factors, int16_t* out) {
  DctQuant(samples, step, factors, out);
}

}  // namespace kit_jpeg
