// The Huffman coding of one granule of one channel of layer III: where
// big_values and count1 end, the three regions of big_values with the
// table that codes each in the fewest bits, and table A or B for count1.
#pragma once

#include "kit/media/bit_writer.h"
#include "kit/media/layer3_bands.h"

// The largest magnitude a line can carry: 15 plus 13 linbits.
inline constexpr int kLayer3MaxValue = 15 + (1 << 13) - 1;

struct Layer3Coding {
  int bigValues = 0;     // pairs
  int count1End = 0;     // the line after the last quadruple of count1
  int tables[3] = {};    // of the three regions
  int region0Count = 0;  // region 0 holds bands 0 to region0Count
  int region1Count = 0;  // region 1 the next region1Count + 1
  int count1Table = 0;   // 0 for A, 1 for B
  int bits = 0;          // of the Huffman data
};

// Chooses the coding of `values` (magnitudes, each at most
// kLayer3MaxValue) in the bands `edges`.
Layer3Coding ChooseLayer3Coding(const int* values, const int* edges);

// Writes the Huffman data; the signs are those of `lines`.
void WriteLayer3Huffman(BitWriter& writer, const int* values, const float* lines, const int* edges,
                        const Layer3Coding& coding);
