// The fast forward DCT against a double-precision evaluation of the A.3.3
// sums, at every kernel level, for 8- and 12-bit samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "kit/dsp/dispatch.h"
#include "kit/dsp/jpeg/jpeg_dct.h"
#include "kit/dsp/jpeg/jpeg_zigzag.h"

namespace {

// Each result may lie this far from the exact quotient: the rounding plus
// the single-precision error of the factored transform.
constexpr double kTolerance = 0.5 + 1.0 / 64.0;

// F(u, v) / q(u, v) in natural order, exactly as T.81 A.3.3 defines F.
template <class Sample>
std::vector<double> ReferenceQuotients(const std::vector<Sample>& block, double levelShift,
                                       const std::vector<uint16_t>& zigzagTable) {
  std::vector<double> natural(64);
  for (int k = 0; k < 64; ++k) natural[kKitJpegZigzagToNatural[k]] = zigzagTable[k];
  std::vector<double> out(64);
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0.0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          sum += (block[y * 8 + x] - levelShift) * std::cos((2 * x + 1) * u * M_PI / 16.0) *
                 std::cos((2 * y + 1) * v * M_PI / 16.0);
      const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
      const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
      out[v * 8 + u] = 0.25 * cu * cv * sum / natural[v * 8 + u];
    }
  }
  return out;
}

struct Case {
  const char* name;
  int bits;
  int pattern;  // 0 random, 1 all maximum, 2 all zero, 3 checkerboard of the extremes, 4 vertical stripes
  int tableValue;  // 0: a spread of values 1 ... 64
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

template <class Sample>
std::vector<Sample> MakeBlock(const Case& c, int seed) {
  const int maximum = (1 << c.bits) - 1;
  std::mt19937 random(static_cast<unsigned>(seed));
  std::vector<Sample> block(64);
  for (int i = 0; i < 64; ++i) {
    const int x = i % 8, y = i / 8;
    int value = 0;
    switch (c.pattern) {
      case 0: value = static_cast<int>(random() % (maximum + 1)); break;
      case 1: value = maximum; break;
      case 2: value = 0; break;
      case 3: value = (x + y) % 2 == 0 ? maximum : 0; break;
      default: value = x % 2 == 0 ? maximum : 0; break;
    }
    block[i] = static_cast<Sample>(value);
  }
  return block;
}

std::vector<uint16_t> MakeTable(const Case& c) {
  std::vector<uint16_t> table(64);
  for (int k = 0; k < 64; ++k) table[k] = static_cast<uint16_t>(c.tableValue != 0 ? c.tableValue : 1 + k);
  return table;
}

int Transform(const std::vector<uint8_t>& block, const KitJpegForwardQuant& quant, int16_t* out) {
  return KitJpegForwardDctQuant8(block.data(), 8, &quant, out);
}
int Transform(const std::vector<uint16_t>& block, const KitJpegForwardQuant& quant, int16_t* out) {
  return KitJpegForwardDctQuant12(block.data(), 16, &quant, out);
}

// Codes the case at `level` and checks every coefficient against the exact
// quotient; returns the results for the comparison between levels.
template <class Sample>
std::vector<int16_t> CheckAgainstReference(const Case& c, int seed, KitCpuLevel level) {
  KitSelectKernels(level);
  const std::vector<Sample> block = MakeBlock<Sample>(c, seed);
  const std::vector<uint16_t> table = MakeTable(c);
  KitJpegForwardQuant quant{};
  EXPECT_EQ(KitJpegBuildForwardQuant(table.data(), &quant), 0);
  std::vector<int16_t> out(64);
  EXPECT_EQ(Transform(block, quant, out.data()), 0);
  const std::vector<double> exact = ReferenceQuotients(block, c.bits == 8 ? 128.0 : 2048.0, table);
  for (int i = 0; i < 64; ++i)
    EXPECT_LE(std::fabs(out[i] - exact[i]), kTolerance)
        << c.name << " seed " << seed << " level " << static_cast<int>(level) << " coefficient " << i;
  return out;
}

class JpegDctTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { KitInitDispatch(); }
};

template <class Sample>
void CheckEveryLevel(const Case& c) {
  const std::vector<uint16_t> table = MakeTable(c);
  for (int seed = 0; seed < (c.pattern == 0 ? 200 : 1); ++seed) {
    const std::vector<int16_t> scalar = CheckAgainstReference<Sample>(c, seed, KitCpuLevel::Scalar);
    for (const KitCpuLevel level : {KitCpuLevel::SSE2, KitCpuLevel::AVX2}) {
      const std::vector<int16_t> vector = CheckAgainstReference<Sample>(c, seed, level);
      // The paths may part only where the exact value sits on a rounding edge.
      const std::vector<double> exact =
          ReferenceQuotients(MakeBlock<Sample>(c, seed), c.bits == 8 ? 128.0 : 2048.0, table);
      for (int i = 0; i < 64; ++i) {
        const double edge = std::fabs(std::fabs(exact[i] - std::trunc(exact[i])) - 0.5);
        if (edge > kTolerance - 0.5) {
          EXPECT_EQ(vector[i], scalar[i]) << c.name << " seed " << seed << " at " << i;
        }
      }
    }
  }
}

TEST_P(JpegDctTest, CoefficientsMatchTheExactTransform) {
  const Case& c = GetParam();
  if (c.bits == 8)
    CheckEveryLevel<uint8_t>(c);
  else
    CheckEveryLevel<uint16_t>(c);
}

INSTANTIATE_TEST_SUITE_P(Blocks, JpegDctTest,
                         ::testing::Values(Case{"Random8Unit", 8, 0, 1}, Case{"Random8Spread", 8, 0, 0},
                                           Case{"Maximum8", 8, 1, 1}, Case{"Zero8", 8, 2, 1},
                                           Case{"Checker8", 8, 3, 1}, Case{"Stripes8", 8, 4, 1},
                                           Case{"Random12Unit", 12, 0, 1}, Case{"Random12Spread", 12, 0, 0},
                                           Case{"Maximum12", 12, 1, 1}, Case{"Zero12", 12, 2, 1},
                                           Case{"Checker12", 12, 3, 1}, Case{"Stripes12", 12, 4, 1}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(JpegDct, RefusesMissingArguments) {
  const std::vector<uint8_t> block(64, 0);
  const std::vector<uint16_t> wide(64, 0);
  KitJpegForwardQuant quant{};
  int16_t out[64];
  EXPECT_EQ(KitJpegForwardDctQuant8(nullptr, 8, &quant, out), -1);
  EXPECT_EQ(KitJpegForwardDctQuant8(block.data(), 8, nullptr, out), -1);
  EXPECT_EQ(KitJpegForwardDctQuant8(block.data(), 8, &quant, nullptr), -1);
  EXPECT_EQ(KitJpegForwardDctQuant12(nullptr, 16, &quant, out), -1);
  EXPECT_EQ(KitJpegForwardDctQuant12(wide.data(), 16, nullptr, out), -1);
  const std::vector<uint16_t> withZero(64, 0);
  EXPECT_EQ(KitJpegBuildForwardQuant(withZero.data(), &quant), -1);
}

}  // namespace
