#include "kit/dsp/jpeg/jpeg_huffman.h"

#include <cstring>

#include "kit/dsp/jpeg/jpeg_entropy_sink.h"
#include "kit/dsp/jpeg/jpeg_zigzag.h"

using kit_jpeg::AdditionalBits;
using kit_jpeg::Category;

namespace {

constexpr int kDcTable = 0;
constexpr int kAcTable = 1;

// F.1.2.1 and F.1.2.2 for one unit, into any sink. A mask of the non-zero
// coefficients in zigzag order lets the coder jump from one to the next.
template <class Sink>
bool CodeBlock(const int16_t* coefficients, int16_t* predictor, Sink& sink) {
  const int difference = coefficients[0] - *predictor;
  *predictor = coefficients[0];
  const int dcCategory = Category(difference);
  if (!sink.SymbolWithBits(kDcTable, dcCategory, AdditionalBits(difference, dcCategory), dcCategory)) return false;
  uint64_t nonZero = 0;
#pragma GCC unroll 63
  for (int k = 1; k < 64; ++k) nonZero |= static_cast<uint64_t>(coefficients[kKitJpegZigzagToNatural[k]] != 0) << k;
  int previous = 0;
  for (; nonZero != 0; nonZero &= nonZero - 1) {
    const int k = __builtin_ctzll(nonZero);
    int run = k - previous - 1;
    for (; run > 15; run -= 16)
      if (!sink.Symbol(kAcTable, 0xF0)) return false;
    const int value = coefficients[kKitJpegZigzagToNatural[k]];
    const int category = Category(value);
    if (category > 15 ||
        !sink.SymbolWithBits(kAcTable, (run << 4) | category, AdditionalBits(value, category), category))
      return false;
    previous = k;
  }
  return previous == 63 || sink.Symbol(kAcTable, 0x00);
}

}  // namespace

int KitJpegHuffEncoderSize(int* bytes) {
  if (bytes == nullptr) return -1;
  *bytes = static_cast<int>(sizeof(KitJpegHuffEncoder));
  return 0;
}

int KitJpegHuffEncoderInit(const uint8_t* bits, const uint8_t* values, KitJpegHuffEncoder* table) {
  if (bits == nullptr || values == nullptr || table == nullptr) return -1;
  std::memset(table, 0, sizeof(*table));
  int count = 0;
  uint32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < bits[length - 1]; ++i, ++count, ++code) {
      if (count >= 256) return -1;
      const uint8_t symbol = values[count];
      table->code[symbol] = static_cast<uint16_t>(code);
      table->length[symbol] = static_cast<uint8_t>(length);
    }
    if (code > (1u << length)) return -1;  // the lengths form no prefix code
    code <<= 1;
  }
  return 0;
}

int KitJpegHuffStateSize(int* bytes) {
  if (bytes == nullptr) return -1;
  *bytes = static_cast<int>(sizeof(KitJpegHuffState));
  return 0;
}

int KitJpegHuffStateInit(KitJpegHuffState* state) {
  if (state == nullptr) return -1;
  state->accumulator = 0;
  state->bitCount = 0;
  state->eobRun = 0;
  state->correctionCount = 0;
  return 0;
}

int KitJpegEncodeBlock(const int16_t* coefficients, uint8_t* buffer, int size, int* position, int16_t* predictor,
                       const KitJpegHuffEncoder* dc, const KitJpegHuffEncoder* ac, KitJpegHuffState* state,
                       int flush) {
  kit_jpeg::EmitSink sink(buffer, size, position, state, dc, ac);
  if (!sink.Valid()) return -1;
  if (flush != 0 && coefficients == nullptr) return sink.PadToByte() ? 0 : -1;
  if (coefficients == nullptr || predictor == nullptr) return -1;
  return CodeBlock(coefficients, predictor, sink) ? 0 : -1;
}

int KitJpegBlockStatistics(const int16_t* coefficients, uint32_t* dcHistogram, uint32_t* acHistogram,
                           int16_t* predictor) {
  kit_jpeg::CountSink sink(dcHistogram, acHistogram);
  if (coefficients == nullptr || predictor == nullptr || acHistogram == nullptr || !sink.Valid()) return -1;
  return CodeBlock(coefficients, predictor, sink) ? 0 : -1;
}

int KitJpegOptimalTable(const uint32_t* histogram, uint8_t* bits, uint8_t* values) {
  if (histogram == nullptr || bits == nullptr || values == nullptr) return -1;
  // Figure K.1, with symbol 256 as the reserved code point.
  uint64_t frequency[257];
  int codeSize[257];
  int others[257];
  bool any = false;
  for (int i = 0; i < 256; ++i) {
    frequency[i] = histogram[i];
    any = any || histogram[i] != 0;
  }
  if (!any) frequency[0] = 1;
  frequency[256] = 1;
  for (int i = 0; i < 257; ++i) {
    codeSize[i] = 0;
    others[i] = -1;
  }
  for (;;) {
    int v1 = -1;
    int v2 = -1;
    for (int i = 0; i < 257; ++i) {  // the least frequent, the higher value on ties
      if (frequency[i] == 0) continue;
      if (v1 < 0 || frequency[i] <= frequency[v1]) v1 = i;
    }
    for (int i = 0; i < 257; ++i) {
      if (frequency[i] == 0 || i == v1) continue;
      if (v2 < 0 || frequency[i] <= frequency[v2]) v2 = i;
    }
    if (v2 < 0) break;
    frequency[v1] += frequency[v2];
    frequency[v2] = 0;
    for (++codeSize[v1]; others[v1] >= 0; ++codeSize[v1]) v1 = others[v1];
    others[v1] = v2;
    for (++codeSize[v2]; others[v2] >= 0; ++codeSize[v2]) v2 = others[v2];
  }
  // Figure K.2: codes per length, then K.3: limit the lengths to 16.
  int counts[33] = {};
  for (int i = 0; i < 257; ++i) {
    if (codeSize[i] == 0) continue;
    if (codeSize[i] > 32) return -1;
    ++counts[codeSize[i]];
  }
  for (int i = 32; i > 16; --i) {
    while (counts[i] > 0) {
      int j = i - 2;
      while (counts[j] == 0) --j;
      counts[i] -= 2;
      ++counts[i - 1];
      counts[j + 1] += 2;
      --counts[j];
    }
  }
  int longest = 16;
  while (counts[longest] == 0) --longest;
  --counts[longest];  // drop the reserved code point
  for (int i = 0; i < 16; ++i) bits[i] = static_cast<uint8_t>(counts[i + 1]);
  // Figure K.4: values by code length, then by value.
  std::memset(values, 0, 256);
  int next = 0;
  for (int length = 1; length <= 32; ++length)
    for (int i = 0; i < 256; ++i)
      if (codeSize[i] == length) values[next++] = static_cast<uint8_t>(i);
  return 0;
}
