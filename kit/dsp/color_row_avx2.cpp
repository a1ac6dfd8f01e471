// AVX2 colour row kernels: the arithmetic of color_fixed_point.h on sixteen
// 16-bit lanes. The in-lane packs leave groups of four pixels out of order;
// one permute per result puts them back.
#include <immintrin.h>

#include "kit/dsp/color_fixed_point.h"
#include "kit/dsp/color_rows.h"

using namespace kit_color;

namespace {

__m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store(uint8_t* p, __m256i value) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), value); }
__m256i Widen(__m128i bytes) { return _mm256_cvtepu8_epi16(bytes); }

// Undoes the in-lane interleave of two packs: 32-bit units 0,4,1,5,2,6,3,7.
__m256i RestoreOrder(__m256i packed) { return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)); }

// The chroma terms of sixteen chroma samples (thirty-two pixels), each
// computed once and then spread over its pixel pair.
struct ChromaTerms {
  __m256i blue, green, red;
};

ChromaTerms ChromaTerms16(const uint8_t* u, const uint8_t* v) {
  const __m256i du = _mm256_sub_epi16(Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), _mm256_set1_epi16(128));
  const __m256i dv = _mm256_sub_epi16(Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), _mm256_set1_epi16(128));
  return {_mm256_mullo_epi16(du, _mm256_set1_epi16(kUToB)),
          _mm256_add_epi16(_mm256_mullo_epi16(du, _mm256_set1_epi16(kUToG)), _mm256_mullo_epi16(dv, _mm256_set1_epi16(kVToG))),
          _mm256_mullo_epi16(dv, _mm256_set1_epi16(kVToR))};
}

struct Channels16 {
  __m256i b, g, r;
};

// Sixteen pixels from luma times 257 and their chroma terms, in Q6.
Channels16 Channels(__m256i y257, __m256i blue, __m256i green, __m256i red) {
  const __m256i yTerm = _mm256_sub_epi16(_mm256_mulhi_epu16(y257, _mm256_set1_epi16(kYMul)), _mm256_set1_epi16(kYBias));
  return {_mm256_srai_epi16(_mm256_adds_epi16(yTerm, blue), 6), _mm256_srai_epi16(_mm256_sub_epi16(yTerm, green), 6),
          _mm256_srai_epi16(_mm256_add_epi16(yTerm, red), 6)};
}

// The chroma terms of thirty-two pixels, each pair's spread over both of
// its pixels, split as the in-lane luma unpacks split the pixels.
struct SpreadChroma {
  __m256i blueLow, blueHigh, greenLow, greenHigh, redLow, redHigh;
};

SpreadChroma SpreadChroma32(const uint8_t* u, const uint8_t* v) {
  const ChromaTerms chroma = ChromaTerms16(u, v);
  return {_mm256_unpacklo_epi16(chroma.blue, chroma.blue),   _mm256_unpackhi_epi16(chroma.blue, chroma.blue),
          _mm256_unpacklo_epi16(chroma.green, chroma.green), _mm256_unpackhi_epi16(chroma.green, chroma.green),
          _mm256_unpacklo_epi16(chroma.red, chroma.red),     _mm256_unpackhi_epi16(chroma.red, chroma.red)};
}

// Thirty-two pixels. The in-lane unpacks give the halves pixels 0-7 | 16-23
// and 8-15 | 24-31; packing the two halves restores the natural order.
void StorePixels32(const uint8_t* y, const SpreadChroma& chroma, uint8_t* argb) {
  const __m256i luma = Load(y);
  const Channels16 low = Channels(_mm256_unpacklo_epi8(luma, luma), chroma.blueLow, chroma.greenLow, chroma.redLow);
  const Channels16 high = Channels(_mm256_unpackhi_epi8(luma, luma), chroma.blueHigh, chroma.greenHigh, chroma.redHigh);
  // Still lane-split: bytes of pixels 0-15 | 16-31.
  const __m256i b = _mm256_packus_epi16(low.b, high.b);
  const __m256i g = _mm256_packus_epi16(low.g, high.g);
  const __m256i r = _mm256_packus_epi16(low.r, high.r);
  const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i bgLow = _mm256_unpacklo_epi8(b, g);   // 0-7 | 16-23
  const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);  // 8-15 | 24-31
  const __m256i raLow = _mm256_unpacklo_epi8(r, alpha);
  const __m256i raHigh = _mm256_unpackhi_epi8(r, alpha);
  const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow);    // 0-3 | 16-19
  const __m256i p1 = _mm256_unpackhi_epi16(bgLow, raLow);    // 4-7 | 20-23
  const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh);  // 8-11 | 24-27
  const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);  // 12-15 | 28-31
  Store(argb, _mm256_permute2x128_si256(p0, p1, 0x20));
  Store(argb + 32, _mm256_permute2x128_si256(p2, p3, 0x20));
  Store(argb + 64, _mm256_permute2x128_si256(p0, p1, 0x31));
  Store(argb + 96, _mm256_permute2x128_si256(p2, p3, 0x31));
}

// One colour byte of sixteen pixels as 16-bit lanes, in the order
// 0-3, 8-11 | 4-7, 12-15.
__m256i Channel16(const uint8_t* argb, int shift) {
  const __m256i mask = _mm256_set1_epi32(0xFF);
  const __m128i count = _mm_cvtsi32_si128(shift);
  const __m256i low = _mm256_and_si256(_mm256_srl_epi32(Load(argb), count), mask);
  const __m256i high = _mm256_and_si256(_mm256_srl_epi32(Load(argb + 32), count), mask);
  return _mm256_packs_epi32(low, high);
}

__m256i Luma16(const uint8_t* argb) {
  const __m256i r = _mm256_mullo_epi16(Channel16(argb, 16), _mm256_set1_epi16(kRToY));
  const __m256i g = _mm256_mullo_epi16(Channel16(argb, 8), _mm256_set1_epi16(kGToY));
  const __m256i b = _mm256_mullo_epi16(Channel16(argb, 0), _mm256_set1_epi16(kBToY));
  const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(r, g), _mm256_add_epi16(b, _mm256_set1_epi16(128)));
  return _mm256_add_epi16(_mm256_srli_epi16(sum, 8), _mm256_set1_epi16(16));
}

// Sums over the eight 2x2 blocks of sixteen columns, blocks 0,1,4,5 | 2,3,6,7.
__m256i BlockSums8(const uint8_t* top, const uint8_t* bottom, int shift) {
  return _mm256_madd_epi16(_mm256_add_epi16(Channel16(top, shift), Channel16(bottom, shift)), _mm256_set1_epi16(1));
}

__m256i Chroma8(__m256i a, __m256i b, __m256i c, int ka, int kb, int kc) {
  const __m256i ab = _mm256_or_si256(a, _mm256_slli_epi32(b, 16));
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(ab, _mm256_set1_epi32((kb << 16) | (ka & 0xFFFF))),
                                       _mm256_madd_epi16(c, _mm256_set1_epi32(kc & 0xFFFF)));
  const __m256i rounded = _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kChromaRound)), kChromaShift);
  return _mm256_add_epi32(rounded, _mm256_set1_epi32(128));
}

// Sixteen chroma bytes from two sets of block results in the order of
// BlockSums8.
__m128i ChromaBytes(__m256i first, __m256i second) {
  const __m256i words = RestoreOrder(_mm256_packs_epi32(first, second));
  const __m256i bytes = _mm256_packus_epi16(words, words);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
}

}  // namespace

void YuvToArgbRow_AVX2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* argb, int width) {
  for (int x = 0; x < width; x += kAvx2YuvStep) {
    StorePixels32(y + x, SpreadChroma32(u + x / 2, v + x / 2), argb + 4 * x);
  }
}

void YuvToArgbRowPair_AVX2(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* argb0,
                           uint8_t* argb1, int width) {
  for (int x = 0; x < width; x += kAvx2YuvStep) {
    const SpreadChroma chroma = SpreadChroma32(u + x / 2, v + x / 2);
    StorePixels32(y0 + x, chroma, argb0 + 4 * x);
    StorePixels32(y1 + x, chroma, argb1 + 4 * x);
  }
}

void ArgbToYRow_AVX2(const uint8_t* argb, uint8_t* y, int width) {
  for (int x = 0; x < width; x += kAvx2ArgbStep) {
    const __m256i bytes = _mm256_packus_epi16(Luma16(argb + 4 * x), Luma16(argb + 4 * x + 64));
    Store(y + x, RestoreOrder(bytes));
  }
}

void ArgbToUvRow_AVX2(const uint8_t* top, const uint8_t* bottom, uint8_t* u, uint8_t* v, int width) {
  for (int x = 0; x < width; x += kAvx2ArgbStep) {
    __m256i cb[2];
    __m256i cr[2];
    for (int half = 0; half < 2; ++half) {
      const uint8_t* t = top + 4 * x + 64 * half;
      const uint8_t* b = bottom + 4 * x + 64 * half;
      const __m256i sb = BlockSums8(t, b, 0);
      const __m256i sg = BlockSums8(t, b, 8);
      const __m256i sr = BlockSums8(t, b, 16);
      cb[half] = Chroma8(sb, sg, sr, kBToU, -kGToU, -kRToU);
      cr[half] = Chroma8(sr, sg, sb, kRToV, -kGToV, -kBToV);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), ChromaBytes(cb[0], cb[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), ChromaBytes(cr[0], cr[1]));
  }
}
