#include "kit/media/layer3_granule.h"

#include <algorithm>
#include <climits>

#include "kit/media/layer3_huffman_tables.h"

namespace {

constexpr int kEscape = 15;
constexpr int kMaxRegion0 = 15;  // 4 bits
constexpr int kMaxRegion1 = 7;   // 3 bits
// Tables 1 to 15 and the two escape families, each named by its first
// member; a family's members differ in linbits alone.
constexpr int kPlainTables[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
constexpr int kEscapeFamilies[] = {16, 24};
constexpr int kFamilySize = 8;

// What coding a run of pairs takes in each table: the codes' bits (with
// the signs) and, for the escape families, how many values escape.
struct RunCost {
  int maxValue = 0;
  int plain[16] = {};   // by table number, for tables whose size exceeds maxValue
  int family[2] = {};   // code and sign bits of tables 16 and 24
  int escapes = 0;
};

int PairBits(const Layer3PairTable& t, int x, int y) {
  return t.bits[x * t.size + y] + (x != 0) + (y != 0);
}

void AddPairs(const int* values, int begin, int end, RunCost* cost) {
  int peak = 0;
  for (int i = begin; i < end; ++i) peak = std::max(peak, values[i]);
  cost->maxValue = std::max(cost->maxValue, peak);
  // Pairs of zeros take bits too, unless their whole region is zero.
  for (int table : kPlainTables) {
    const Layer3PairTable& t = Layer3Pairs(table);
    if (t.size <= peak) continue;
    int bits = 0;
    for (int i = begin; i < end; i += 2) bits += PairBits(t, values[i], values[i + 1]);
    cost->plain[table] += bits;
  }
  for (int f = 0; f < 2; ++f) {
    const Layer3PairTable& t = Layer3Pairs(kEscapeFamilies[f]);
    int bits = 0;
    for (int i = begin; i < end; i += 2) bits += PairBits(t, std::min(values[i], kEscape), std::min(values[i + 1], kEscape));
    cost->family[f] += bits;
  }
  for (int i = begin; i < end; ++i) cost->escapes += values[i] >= kEscape;
}

// The cheapest table for a region made of the runs [first, last).
int BestTable(const RunCost* runs, int first, int last, int* bits) {
  int peak = 0, escapes = 0, family[2] = {};
  for (int r = first; r < last; ++r) {
    peak = std::max(peak, runs[r].maxValue);
    escapes += runs[r].escapes;
    family[0] += runs[r].family[0];
    family[1] += runs[r].family[1];
  }
  if (peak == 0) {
    *bits = 0;
    return 0;
  }
  int best = -1, bestBits = INT_MAX;
  if (peak < 16) {
    for (int table : kPlainTables) {
      if (Layer3Pairs(table).size <= peak) continue;
      int sum = 0;
      for (int r = first; r < last; ++r) sum += runs[r].plain[table];
      if (sum < bestBits) {
        bestBits = sum;
        best = table;
      }
    }
  }
  for (int f = 0; f < 2; ++f) {
    // The member with the fewest linbits that still reaches the peak.
    for (int table = kEscapeFamilies[f]; table < kEscapeFamilies[f] + kFamilySize; ++table) {
      const int linbits = Layer3Pairs(table).linbits;
      if (kEscape + (1 << linbits) - 1 < peak) continue;
      const int sum = family[f] + escapes * linbits;
      if (sum < bestBits) {
        bestBits = sum;
        best = table;
      }
      break;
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

  // The bands, cut at the end of big_values, as runs of pairs.
  const int bigEnd = coding.bigValues * 2;
  RunCost runs[kLayer3Bands];
  int count = 0;
  while (count < kLayer3Bands && edges[count] < bigEnd) {
    runs[count] = RunCost{};
    AddPairs(values, edges[count], std::min(edges[count + 1], bigEnd), &runs[count]);
    ++count;
  }
  int bestBits = count == 0 ? 0 : INT_MAX;
  // Every split the side information can name; splits past the end of
  // big_values leave the later regions empty.
  for (int r0 = 0; r0 <= std::min(kMaxRegion0, std::max(count - 1, 0)) && count > 0; ++r0) {
    for (int r1 = 0; r1 <= kMaxRegion1 && r0 + r1 + 2 <= kLayer3Bands; ++r1) {
      const int end0 = std::min(r0 + 1, count), end1 = std::min(r0 + r1 + 2, count);
      int bits0 = 0, bits1 = 0, bits2 = 0;
      const int t0 = BestTable(runs, 0, end0, &bits0);
      const int t1 = BestTable(runs, end0, end1, &bits1);
      const int t2 = BestTable(runs, end1, count, &bits2);
      const int sum = bits0 + bits1 + bits2;
      if (sum < bestBits) {
        bestBits = sum;
        coding.tables[0] = t0;
        coding.tables[1] = t1;
        coding.tables[2] = t2;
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
