// Lossless JPEG (T.81 Annex H): sample rows in 16 bits, prediction, and the
// Huffman coding of differences. Every routine returns 0 or -1.
#pragma once

#include <cstdint>

#include "kit/dsp/jpeg/jpeg_huffman.h"

int KitJpegWidenRow(const uint8_t* src, uint16_t* dst, int count);
int KitJpegCopyRow16(const uint16_t* src, uint16_t* dst, int count);
int KitJpegShiftRow16(uint16_t* row, int count, int shift);

// First row of a picture or restart interval: the first sample against
// 2^(P - Pt - 1), every other against its left neighbour. Refuses a P
// outside 2 ... 16 or a negative Pt.
int KitJpegPredictFirstRow(const uint16_t* row, int16_t* differences, int width, int precision, int pointTransform);
// Later rows: the first sample against the one above, the others by
// predictor 1 ... 7 of Table H.1. Differences are modulo 2^16.
int KitJpegPredictRow(const uint16_t* row, const uint16_t* above, int16_t* differences, int width, int predictor);

// Codes one row: for each position, each component's difference with its
// DC table (category, then the additional bits; none for category 16).
int KitJpegLosslessEncodeRow(const int16_t* const* differences, int width, int componentCount, uint8_t* buffer,
                             int size, int* position, const KitJpegHuffEncoder* const* tables,
                             KitJpegHuffState* state, int flush);
// Without a difference and with `flush`: pads the last byte with one-bits.
int KitJpegLosslessEncodeOne(const int16_t* difference, uint8_t* buffer, int size, int* position,
                             const KitJpegHuffEncoder* table, KitJpegHuffState* state, int flush);
// Counts the category of one difference.
int KitJpegLosslessStatistics(int16_t difference, uint32_t* histogram);
