#include "kit/dsp/layer3_rows.h"

#include <cmath>

namespace {

struct Rows {
  Layer3MdctRow mdct = Layer3Mdct_C;
  Layer3PowerRow power = Layer3Power_C;
  Layer3QuantizeRow quantize = Layer3Quantize_C;
};

Rows& Selected() {
  static Rows rows;
  return rows;
}

}  // namespace

const float* Layer3MdctWeights() {
  static const struct Weights {
    float m[kLayer3MdctOut][kLayer3MdctIn];
  } weights = [] {
    Weights t{};
    for (int k = 0; k < kLayer3MdctOut; ++k) {
      for (int n = 0; n < kLayer3MdctIn; ++n) {
        const double window = std::sin(M_PI / 36 * (n + 0.5));
        t.m[k][n] = static_cast<float>(window * std::cos(M_PI / 72 * (2 * n + 19) * (2 * k + 1)) / 9);
      }
    }
    return t;
  }();
  return &weights.m[0][0];
}

Layer3MdctRow KitLayer3Mdct() { return Selected().mdct; }

Layer3PowerRow KitLayer3Power() { return Selected().power; }

Layer3QuantizeRow KitLayer3Quantize() { return Selected().quantize; }

void KitSelectLayer3Kernels(KitCpuLevel level) {
  Rows& rows = Selected();
  switch (level) {
    case KitCpuLevel::AVX2:
      rows = {Layer3Mdct_AVX2, Layer3Power_AVX2, Layer3Quantize_AVX2};
      break;
    case KitCpuLevel::SSE2:
      rows = {Layer3Mdct_SSE2, Layer3Power_SSE2, Layer3Quantize_SSE2};
      break;
    case KitCpuLevel::Scalar:
      rows = {Layer3Mdct_C, Layer3Power_C, Layer3Quantize_C};
      break;
  }
}
