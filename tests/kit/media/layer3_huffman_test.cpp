#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/media/layer3_bands.h"
#include "kit/media/layer3_granule.h"
#include "kit/media/layer3_huffman_tables.h"

namespace {

// A table typed with a code wrong or missing is no longer a complete code
// without prefixes: its lengths no longer sum to one by Kraft's measure,
// or one code starts another.
void ExpectCompletePrefixCode(const std::uint32_t* codes, const std::uint8_t* bits, int count, int table) {
  double kraft = 0;
  for (int i = 0; i < count; ++i) {
    ASSERT_GT(bits[i], 0) << table;
    ASSERT_LT(codes[i], 1u << bits[i]) << table;
    kraft += 1.0 / static_cast<double>(1u << bits[i]);
    for (int j = 0; j < count; ++j) {
      if (i == j || bits[j] < bits[i]) continue;
      EXPECT_NE(codes[j] >> (bits[j] - bits[i]), codes[i]) << "table " << table << ": code " << i << " starts " << j;
    }
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0) << table;
}

TEST(Layer3Huffman, EveryTableIsACompletePrefixCode) {
  for (int table = 1; table < kLayer3PairTables; ++table) {
    const Layer3PairTable& t = Layer3Pairs(table);
    if (t.size == 0) continue;
    ExpectCompletePrefixCode(t.codes, t.bits, t.size * t.size, table);
  }
  for (int table = 0; table < 2; ++table) ExpectCompletePrefixCode(Layer3QuadCodes(table), Layer3QuadBits(table), 16, 32 + table);
  EXPECT_EQ(Layer3Pairs(4).size, 0);
  EXPECT_EQ(Layer3Pairs(14).size, 0);
  EXPECT_EQ(Layer3Pairs(23).linbits, 13);
  EXPECT_EQ(Layer3Pairs(31).linbits, 13);
}

// The bits the coding counts are the bits it writes, whatever the values:
// part2_3_length depends on it, and a decoder that reads a granule short
// or long finds the next one in the wrong place.
TEST(Layer3Huffman, TheCountedBitsAreTheWrittenBits) {
  std::uint32_t state = 99;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const int* edges = Layer3BandEdges(44100);
  for (int trial = 0; trial < 200; ++trial) {
    // Falling magnitudes with zeros, ones and escapes among them.
    const int scale = 1 << (trial % 14);
    const int last = static_cast<int>(next() % kLayer3Lines);
    std::vector<int> values(kLayer3Lines, 0);
    std::vector<float> lines(kLayer3Lines, 0);
    for (int i = 0; i < last; ++i) {
      const int falling = scale * (kLayer3Lines - i) / kLayer3Lines;
      values[i] = next() % 3 == 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(falling + 2));
      values[i] = std::min(values[i], kLayer3MaxValue);
      lines[i] = next() % 2 ? 1.0f : -1.0f;
    }
    const Layer3Coding coding = ChooseLayer3Coding(values.data(), edges);
    std::vector<BYTE> out(8192);
    BitWriter writer(out.data(), out.size());
    WriteLayer3Huffman(writer, values.data(), lines.data(), edges, coding);
    EXPECT_EQ(static_cast<int>(writer.BitPosition()), coding.bits) << "trial " << trial;
    EXPECT_LE(coding.bigValues * 2, coding.count1End);
    EXPECT_LE(coding.count1End, kLayer3Lines);
    EXPECT_LE(coding.region0Count + coding.region1Count + 2, kLayer3Bands);
  }
}

}  // namespace
