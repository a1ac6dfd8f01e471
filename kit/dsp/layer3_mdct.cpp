#include "kit/dsp/layer3_mdct.h"

#include <cmath>

#include "kit/dsp/subband_analysis.h"

namespace {

constexpr int kIn = 36;
constexpr int kOut = 18;

struct MdctMatrix {
  float m[kOut][kIn];
};

// The window and the 1/9 that makes the decoder's inverse, which has no
// scale of its own, give back what came in.
const MdctMatrix& Matrix() {
  static const MdctMatrix matrix = [] {
    MdctMatrix t{};
    for (int k = 0; k < kOut; ++k) {
      for (int n = 0; n < kIn; ++n) {
        const double window = std::sin(M_PI / 36 * (n + 0.5));
        t.m[k][n] = static_cast<float>(window * std::cos(M_PI / 72 * (2 * n + 19) * (2 * k + 1)) / 9);
      }
    }
    return t;
  }();
  return matrix;
}

}  // namespace

void Layer3Mdct_C(const float* in, float* out) {
  const MdctMatrix& t = Matrix();
  for (int k = 0; k < kOut; ++k) {
    float* row = out + k * kSubbands;
    for (int band = 0; band < kSubbands; ++band) row[band] = 0;
    for (int n = 0; n < kIn; ++n) {
      const float weight = t.m[k][n];
      const float* x = in + n * kSubbands;
      for (int band = 0; band < kSubbands; ++band) row[band] += weight * x[band];
    }
  }
}

Layer3MdctKernel Layer3MdctRows() { return Layer3Mdct_C; }
