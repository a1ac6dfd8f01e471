// The Huffman codes of MPEG audio layer III: the 32 tables of pairs (of
// which 0, 4 and 14 hold no code) and the two tables of quadruples.
#pragma once

#include <cstdint>

struct Layer3PairTable {
  int size;     // values 0 to size - 1 of x and y; 0 for a table with no codes
  int linbits;  // bits after the escape value 15, in tables 16 to 31
  const std::uint32_t* codes;  // [x * size + y]
  const std::uint8_t* bits;
};

inline constexpr int kLayer3PairTables = 32;

const Layer3PairTable& Layer3Pairs(int table);
// Table A (0) or B (1) of count1, indexed by 8v + 4w + 2x + y.
const std::uint32_t* Layer3QuadCodes(int table);
const std::uint8_t* Layer3QuadBits(int table);
