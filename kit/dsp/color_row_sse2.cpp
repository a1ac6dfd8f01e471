// SSE2 colour row kernels: the arithmetic of color_fixed_point.h on eight
// 16-bit lanes, sixteen pixels per step.
#include <emmintrin.h>

#include "kit/dsp/color_fixed_point.h"
#include "kit/dsp/color_rows.h"

using namespace kit_color;

namespace {

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i LoadHalf(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
void Store(uint8_t* p, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value); }

// Eight pixels from luma times 257 and the chroma terms of their pairs.
void StorePixels8(__m128i y257, __m128i blue, __m128i green, __m128i red, uint8_t* argb) {
  const __m128i yTerm = _mm_sub_epi16(_mm_mulhi_epu16(y257, _mm_set1_epi16(kYMul)), _mm_set1_epi16(kYBias));
  const __m128i b = _mm_srai_epi16(_mm_adds_epi16(yTerm, blue), 6);
  const __m128i g = _mm_srai_epi16(_mm_sub_epi16(yTerm, green), 6);
  const __m128i r = _mm_srai_epi16(_mm_add_epi16(yTerm, red), 6);
  const __m128i blueRed = _mm_packus_epi16(b, r);
  const __m128i greenAlpha = _mm_packus_epi16(g, _mm_set1_epi16(255));
  const __m128i bg = _mm_unpacklo_epi8(blueRed, greenAlpha);
  const __m128i ra = _mm_unpackhi_epi8(blueRed, greenAlpha);
  Store(argb, _mm_unpacklo_epi16(bg, ra));
  Store(argb + 16, _mm_unpackhi_epi16(bg, ra));
}

// One colour byte (at bit `shift`) of eight pixels as 16-bit lanes.
__m128i Channel8(const uint8_t* argb, int shift) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  const __m128i low = _mm_and_si128(_mm_srl_epi32(Load(argb), _mm_cvtsi32_si128(shift)), mask);
  const __m128i high = _mm_and_si128(_mm_srl_epi32(Load(argb + 16), _mm_cvtsi32_si128(shift)), mask);
  return _mm_packs_epi32(low, high);
}

__m128i Luma8(const uint8_t* argb) {
  const __m128i r = _mm_mullo_epi16(Channel8(argb, 16), _mm_set1_epi16(kRToY));
  const __m128i g = _mm_mullo_epi16(Channel8(argb, 8), _mm_set1_epi16(kGToY));
  const __m128i b = _mm_mullo_epi16(Channel8(argb, 0), _mm_set1_epi16(kBToY));
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(r, g), _mm_add_epi16(b, _mm_set1_epi16(128)));
  return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
}

// Sums of one colour byte over the four 2x2 blocks of eight columns.
__m128i BlockSums4(const uint8_t* top, const uint8_t* bottom, int shift) {
  return _mm_madd_epi16(_mm_add_epi16(Channel8(top, shift), Channel8(bottom, shift)), _mm_set1_epi16(1));
}

// 128 + ((ka a + kb b + kc c + round) >> shift) on 32-bit lanes whose
// values fit 16 bits.
__m128i Chroma4(__m128i a, __m128i b, __m128i c, int ka, int kb, int kc) {
  const __m128i ab = _mm_or_si128(a, _mm_slli_epi32(b, 16));
  const __m128i sum = _mm_add_epi32(_mm_madd_epi16(ab, _mm_set1_epi32((kb << 16) | (ka & 0xFFFF))),
                                    _mm_madd_epi16(c, _mm_set1_epi32(kc & 0xFFFF)));
  const __m128i rounded = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kChromaRound)), kChromaShift);
  return _mm_add_epi32(rounded, _mm_set1_epi32(128));
}

}  // namespace

// The chroma terms are computed once per sample and then spread over its
// pixel pair.
void YuvToArgbRow_SSE2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width) {
  const __m128i zero = _mm_setzero_si128();
  for (int x = 0; x < width; x += kSse2YuvStep) {
    const __m128i luma = Load(y + x);
    const __m128i du = _mm_sub_epi16(_mm_unpacklo_epi8(LoadHalf(u + x / 2), zero), _mm_set1_epi16(128));
    const __m128i dv = _mm_sub_epi16(_mm_unpacklo_epi8(LoadHalf(v + x / 2), zero), _mm_set1_epi16(128));
    const __m128i blue = _mm_mullo_epi16(du, _mm_set1_epi16(kUToB));
    const __m128i green = _mm_add_epi16(_mm_mullo_epi16(du, _mm_set1_epi16(kUToG)), _mm_mullo_epi16(dv, _mm_set1_epi16(kVToG)));
    const __m128i red = _mm_mullo_epi16(dv, _mm_set1_epi16(kVToR));
    StorePixels8(_mm_unpacklo_epi8(luma, luma), _mm_unpacklo_epi16(blue, blue), _mm_unpacklo_epi16(green, green),
                 _mm_unpacklo_epi16(red, red), argb + 4 * x);
    StorePixels8(_mm_unpackhi_epi8(luma, luma), _mm_unpackhi_epi16(blue, blue), _mm_unpackhi_epi16(green, green),
                 _mm_unpackhi_epi16(red, red), argb + 4 * x + 32);
  }
}

void ArgbToYRow_SSE2(const uint8_t* argb, uint8_t* y, int width) {
  for (int x = 0; x < width; x += kSse2ArgbStep) Store(y + x, _mm_packus_epi16(Luma8(argb + 4 * x), Luma8(argb + 4 * x + 32)));
}

void ArgbToUvRow_SSE2(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width) {
  for (int x = 0; x < width; x += kSse2ArgbStep) {
    __m128i cb[2];
    __m128i cr[2];
    for (int half = 0; half < 2; ++half) {
      const uint8_t* t = top + 4 * x + 32 * half;
      const uint8_t* b = bottom + 4 * x + 32 * half;
      const __m128i sb = BlockSums4(t, b, 0);
      const __m128i sg = BlockSums4(t, b, 8);
      const __m128i sr = BlockSums4(t, b, 16);
      cb[half] = Chroma4(sb, sg, sr, kBToU, -kGToU, -kRToU);
      cr[half] = Chroma4(sr, sg, sb, kRToV, -kGToV, -kBToV);
    }
    const __m128i cb16 = _mm_packs_epi32(cb[0], cb[1]);
    const __m128i cr16 = _mm_packs_epi32(cr[0], cr[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), _mm_packus_epi16(cb16, cb16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_packus_epi16(cr16, cr16));
  }
}
