#include "kit/dsp/jpeg/jpeg_lossless.h"

#include <cstring>

#include "kit/dsp/jpeg/jpeg_entropy_sink.h"

namespace {

// Category 16 stands for the one difference, -32768 modulo 2^16, whose
// magnitude does not fit 15 bits; it carries no additional bits.
template <class Sink>
bool CodeDifference(int16_t difference, Sink& sink, int table) {
  if (difference == -32768) return sink.Symbol(table, 16);
  const int category = kit_jpeg::Category(difference);
  return sink.Symbol(table, category) && sink.Bits(kit_jpeg::AdditionalBits(difference, category), category);
}

int16_t Wrap(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

}  // namespace

int KitJpegWidenRow(const uint8_t* src, uint16_t* dst, int count) {
  if (src == nullptr || dst == nullptr || count <= 0) return -1;
  for (int i = 0; i < count; ++i) dst[i] = src[i];
  return 0;
}

int KitJpegCopyRow16(const uint16_t* src, uint16_t* dst, int count) {
  if (src == nullptr || dst == nullptr || count <= 0) return -1;
  std::memcpy(dst, src, static_cast<std::size_t>(count) * 2);
  return 0;
}

int KitJpegShiftRow16(uint16_t* row, int count, int shift) {
  if (row == nullptr || count <= 0 || shift < 0 || shift > 15) return -1;
  for (int i = 0; i < count; ++i) row[i] = static_cast<uint16_t>(row[i] >> shift);
  return 0;
}

int KitJpegPredictFirstRow(const uint16_t* row, int16_t* differences, int width, int precision, int pointTransform) {
  if (row == nullptr || differences == nullptr || width <= 0 || precision < 2 || precision > 16 ||
      pointTransform < 0 || pointTransform >= precision)
    return -1;
  differences[0] = Wrap(row[0] - (1 << (precision - pointTransform - 1)));
  for (int x = 1; x < width; ++x) differences[x] = Wrap(row[x] - row[x - 1]);
  return 0;
}

int KitJpegPredictRow(const uint16_t* row, const uint16_t* above, int16_t* differences, int width, int predictor) {
  if (row == nullptr || above == nullptr || differences == nullptr || width <= 0 || predictor < 1 || predictor > 7)
    return -1;
  differences[0] = Wrap(row[0] - above[0]);
  for (int x = 1; x < width; ++x) {
    const int a = row[x - 1];
    const int b = above[x];
    const int c = above[x - 1];
    int prediction = 0;
    switch (predictor) {
      case 1: prediction = a; break;
      case 2: prediction = b; break;
      case 3: prediction = c; break;
      case 4: prediction = a + b - c; break;
      case 5: prediction = a + ((b - c) >> 1); break;
      case 6: prediction = b + ((a - c) >> 1); break;
      default: prediction = (a + b) >> 1; break;
    }
    differences[x] = Wrap(row[x] - prediction);
  }
  return 0;
}

int KitJpegLosslessEncodeRow(const int16_t* const* differences, int width, int componentCount, uint8_t* buffer,
                             int size, int* position, const KitJpegHuffEncoder* const* tables,
                             KitJpegHuffState* state, int flush) {
  if (differences == nullptr || tables == nullptr || width <= 0 || componentCount < 1 || componentCount > 4)
    return -1;
  for (int c = 0; c < componentCount; ++c)
    if (differences[c] == nullptr || tables[c] == nullptr) return -1;
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < componentCount; ++c) {
      kit_jpeg::EmitSink sink(buffer, size, position, state, tables[c]);
      if (!sink.Valid() || !CodeDifference(differences[c][x], sink, 0)) return -1;
    }
  if (flush == 0) return 0;
  kit_jpeg::EmitSink sink(buffer, size, position, state, nullptr);
  return sink.PadToByte() ? 0 : -1;
}

int KitJpegLosslessEncodeOne(const int16_t* difference, uint8_t* buffer, int size, int* position,
                             const KitJpegHuffEncoder* table, KitJpegHuffState* state, int flush) {
  kit_jpeg::EmitSink sink(buffer, size, position, state, table);
  if (!sink.Valid()) return -1;
  if (difference == nullptr) return flush != 0 && sink.PadToByte() ? 0 : -1;
  if (!CodeDifference(*difference, sink, 0)) return -1;
  return flush != 0 && !sink.PadToByte() ? -1 : 0;
}

int KitJpegLosslessStatistics(int16_t difference, uint32_t* histogram) {
  kit_jpeg::CountSink sink(histogram);
  if (!sink.Valid()) return -1;
  return CodeDifference(difference, sink, 0) ? 0 : -1;
}
