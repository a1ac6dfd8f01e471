#include "kit/media/layer3_granule.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kit/media/layer3_huffman_tables.h"

namespace {

constexpr int kEscape = 15;
constexpr int kMaxRegion0 = 15;  // 4 bits
constexpr int kMaxRegion1 = 7;   // 3 bits
// Tables 1 to 15 and the two escape families, each named by its first
// member; a family's members differ in linbits alone.
constexpr int kPlainTables[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
constexpr int kPlainCount = 13;
constexpr int kPlainSizes[kPlainCount] = {2, 3, 3, 4, 4, 6, 6, 6, 8, 8, 8, 16, 16};
constexpr int kEscapeFamilies[] = {16, 24};
constexpr int kFamilySize = 8;
constexpr int kFamilyLinbits[2][kFamilySize] = {{1, 2, 3, 4, 6, 8, 10, 13}, {4, 5, 6, 7, 8, 9, 11, 13}};
// One lane for each plain table, then the two families, then the escapes.
constexpr int kLanes = 16;
constexpr int kEscapeLane = kPlainCount + 2;

// The bits of the pair (min(x, 15), min(y, 15)) in each lane, signs
// included; 0 in a table too small for it, which the peak rules out.
struct PairCosts {
  std::uint16_t lanes[16 * 16][kLanes];
};

const PairCosts& Costs() {
  static const PairCosts costs = [] {
    PairCosts c{};
    for (int x = 0; x < 16; ++x) {
      for (int y = 0; y < 16; ++y) {
        std::uint16_t* lane = c.lanes[x * 16 + y];
        const int signs = (x != 0) + (y != 0);
        for (int i = 0; i < kPlainCount + 2; ++i) {
          const Layer3PairTable& t = Layer3Pairs(i < kPlainCount ? kPlainTables[i] : kEscapeFamilies[i - kPlainCount]);
          if (x < t.size && y < t.size) lane[i] = static_cast<std::uint16_t>(t.bits[x * t.size + y] + signs);
        }
        lane[kEscapeLane] = static_cast<std::uint16_t>((x == kEscape) + (y == kEscape));
      }
    }
    return c;
  }();
  return costs;
}

// The costs of the bands summed from the first: band b's own are
// sums[b + 1] - sums[b]. A granule's bits stay far below 2^16.
struct BandSums {
  int peak[kLayer3Bands];
  std::uint16_t sums[kLayer3Bands + 1][kLanes];
};

// The cheapest table for the bands [first, last), whose largest value is
// `peak`, and its bits.
int BestTable(const BandSums& bands, int first, int last, int peak, int* bits) {
  if (peak == 0) {
    *bits = 0;
    return 0;
  }
  const std::uint16_t* from = bands.sums[first];
  const std::uint16_t* to = bands.sums[last];
  int best = -1, bestBits = INT_MAX;
  if (peak <= kEscape) {
    // The sizes ascend: the tables from the first that holds the peak.
    int i = 0;
    while (kPlainSizes[i] <= peak) ++i;
    for (; i < kPlainCount; ++i) {
      const int cost = to[i] - from[i];
      if (cost < bestBits) {
        bestBits = cost;
        best = kPlainTables[i];
      }
    }
  }
  const int escapes = to[kEscapeLane] - from[kEscapeLane];
  for (int f = 0; f < 2; ++f) {
    // The member with the fewest linbits that still reaches the peak.
    int member = 0;
    while (kEscape + (1 << kFamilyLinbits[f][member]) - 1 < peak) ++member;
    const int sum = to[kPlainCount + f] - from[kPlainCount + f] + escapes * kFamilyLinbits[f][member];
    if (sum < bestBits) {
      bestBits = sum;
      best = kEscapeFamilies[f] + member;
    }
  }
  *bits = bestBits;
  return best;
}

int QuadIndex(const int* v) { return v[0] * 8 + v[1] * 4 + v[2] * 2 + v[3]; }

}  // namespace

Layer3Coding ChooseLayer3Coding(const int* values, const int* edges) {
  Layer3Coding coding;
  int end = kLayer3Lines;
  while (end > 0 && values[end - 1] == 0 && values[end - 2] == 0) end -= 2;
  int count1Begin = end;
  while (count1Begin >= 4 && values[count1Begin - 1] <= 1 && values[count1Begin - 2] <= 1 &&
         values[count1Begin - 3] <= 1 && values[count1Begin - 4] <= 1)
    count1Begin -= 4;
  // Stepping back from an even end in fours leaves big_values whole pairs.
  coding.bigValues = count1Begin / 2;
  coding.count1End = end;
  int quadBits[2] = {};
  for (int i = count1Begin; i < coding.count1End; i += 4) {
    const int index = QuadIndex(values + i);
    const int signs = values[i] + values[i + 1] + values[i + 2] + values[i + 3];
    for (int t = 0; t < 2; ++t) quadBits[t] += Layer3QuadBits(t)[index] + signs;
  }
  coding.count1Table = quadBits[1] < quadBits[0] ? 1 : 0;

  // The bands, cut at the end of big_values.
  const int bigEnd = coding.bigValues * 2;
  const PairCosts& costs = Costs();
  BandSums bands;
  std::fill(bands.sums[0], bands.sums[0] + kLanes, 0);
  int count = 0;
  while (count < kLayer3Bands && edges[count] < bigEnd) {
    std::uint16_t sum[kLanes];
    std::copy(bands.sums[count], bands.sums[count] + kLanes, sum);
    int peak = 0;
    const int bandEnd = std::min(edges[count + 1], bigEnd);
    for (int i = edges[count]; i < bandEnd; i += 2) {
      const int x = values[i], y = values[i + 1];
      peak = std::max(peak, std::max(x, y));
      const std::uint16_t* lane = costs.lanes[std::min(x, kEscape) * 16 + std::min(y, kEscape)];
      for (int l = 0; l < kLanes; ++l) sum[l] = static_cast<std::uint16_t>(sum[l] + lane[l]);
    }
    bands.peak[count] = peak;
    std::copy(sum, sum + kLanes, bands.sums[count + 1]);
    ++count;
  }
  // Region 2 runs from a split to the end: its table, once for each split.
  int lastTable[kLayer3Bands + 1], lastBits[kLayer3Bands + 1];
  for (int first = count, peak = 0; first >= 1; --first) {
    if (first < count) peak = std::max(peak, bands.peak[first]);
    lastTable[first] = BestTable(bands, first, count, peak, &lastBits[first]);
  }
  int bestBits = count == 0 ? 0 : INT_MAX;
  // Every split the side information can name; splits past the end of
  // big_values leave the later regions empty.
  for (int r0 = 0, peak0 = 0; r0 <= std::min(kMaxRegion0, count - 1); ++r0) {
    int bits0 = 0;
    const int end0 = r0 + 1;
    peak0 = std::max(peak0, bands.peak[r0]);
    const int t0 = BestTable(bands, 0, end0, peak0, &bits0);
    for (int r1 = 0, peak1 = 0; r1 <= kMaxRegion1 && r0 + r1 + 2 <= kLayer3Bands; ++r1) {
      const int end1 = std::min(r0 + r1 + 2, count);
      if (end1 > end0) peak1 = std::max(peak1, bands.peak[end1 - 1]);
      int bits1 = 0;
      const int t1 = BestTable(bands, end0, end1, peak1, &bits1);
      const int sum = bits0 + bits1 + lastBits[end1];
      if (sum < bestBits) {
        bestBits = sum;
        coding.tables[0] = t0;
        coding.tables[1] = t1;
        coding.tables[2] = lastTable[end1];
        coding.region0Count = r0;
        coding.region1Count = r1;
      }
      if (end1 == count) break;  // a longer region 1 changes nothing
    }
  }
  coding.bits = bestBits + quadBits[coding.count1Table];
  return coding;
}

void WriteLayer3Huffman(BitWriter& writer, const int* values, const float* lines, const int* edges,
                        const Layer3Coding& coding) {
  const int bigEnd = coding.bigValues * 2;
  const int region1 = std::min(edges[coding.region0Count + 1], bigEnd);
  const int region2 = std::min(edges[coding.region0Count + coding.region1Count + 2], bigEnd);
  for (int i = 0; i < bigEnd; i += 2) {
    const int table = coding.tables[i < region1 ? 0 : (i < region2 ? 1 : 2)];
    if (table == 0) continue;
    const Layer3PairTable& t = Layer3Pairs(table);
    const int x = values[i], y = values[i + 1];
    const int cx = std::min(x, kEscape), cy = std::min(y, kEscape);
    writer.Put(t.codes[cx * t.size + cy], t.bits[cx * t.size + cy]);
    if (t.linbits > 0 && x >= kEscape) writer.Put(static_cast<unsigned>(x - kEscape), t.linbits);
    if (x != 0) writer.Put(lines[i] < 0 ? 1 : 0, 1);
    if (t.linbits > 0 && y >= kEscape) writer.Put(static_cast<unsigned>(y - kEscape), t.linbits);
    if (y != 0) writer.Put(lines[i + 1] < 0 ? 1 : 0, 1);
  }
  const std::uint32_t* codes = Layer3QuadCodes(coding.count1Table);
  const std::uint8_t* bits = Layer3QuadBits(coding.count1Table);
  for (int i = bigEnd; i < coding.count1End; i += 4) {
    const int index = QuadIndex(values + i);
    writer.Put(codes[index], bits[index]);
    for (int j = 0; j < 4; ++j) {
      if (values[i + j] != 0) writer.Put(lines[i + j] < 0 ? 1 : 0, 1);
    }
  }
}
