// Huffman coding of JPEG data units (T.81 Annex C, F.1.2, K.2): encoder
// tables, the bit accumulator that lives between calls, the sequential block
// coder with its statistics, and optimal tables. Every routine returns 0 or a
// negative status.
#pragma once

#include <cstdint>

// Code and length for each symbol value; length 0 means no code.
struct KitJpegHuffEncoder {
  uint16_t code[256];
  uint8_t length[256];
};

// Bits not yet forming a byte, plus what the progressive coders keep pending
// between blocks: the end-of-band run and the refinement bits that belong
// to it.
struct KitJpegHuffState {
  static constexpr int kMaxCorrections = 1000;
  uint64_t accumulator;
  int bitCount;
  int eobRun;
  int correctionCount;
  uint8_t corrections[kMaxCorrections];
};

int KitJpegHuffEncoderSize(int* bytes);
// Codes assigned as T.81 C.2 does. Fails for more than 256 codes or for
// lengths that do not form a prefix code.
int KitJpegHuffEncoderInit(const uint8_t* bits, const uint8_t* values, KitJpegHuffEncoder* table);

int KitJpegHuffStateSize(int* bytes);
int KitJpegHuffStateInit(KitJpegHuffState* state);

// Codes one data unit (natural order) from buffer[*position], stuffing a 00
// after every FF, and stores its DC value in *predictor; never writes at or
// beyond `size`, failing instead. With `flush` set and no coefficients, pads
// the last byte with one-bits and empties the state.
int KitJpegEncodeBlock(const int16_t* coefficients, uint8_t* buffer, int size, int* position, int16_t* predictor,
                       const KitJpegHuffEncoder* dc, const KitJpegHuffEncoder* ac, KitJpegHuffState* state,
                       int flush);
// Counts the symbols KitJpegEncodeBlock would code for this unit.
int KitJpegBlockStatistics(const int16_t* coefficients, uint32_t* dcHistogram, uint32_t* acHistogram,
                           int16_t* predictor);

// Code lengths limited to 16 with no all-ones code (T.81 K.2), values in code
// order. An empty histogram gives symbol 0 a code, so that the table is never
// empty.
int KitJpegOptimalTable(const uint32_t* histogram, uint8_t* bits, uint8_t* values);
