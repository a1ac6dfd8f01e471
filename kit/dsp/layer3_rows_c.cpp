#include "kit/dsp/layer3_rows.h"

#include <algorithm>
#include <cmath>

void Layer3Mdct_C(const float* in, float* out) {
  const float* weights = Layer3MdctWeights();
  for (int k = 0; k < kLayer3MdctOut; ++k) {
    float* row = out + k * kLayer3RowBands;
    for (int band = 0; band < kLayer3RowBands; ++band) row[band] = 0;
    for (int n = 0; n < kLayer3MdctIn; ++n) {
      const float weight = weights[k * kLayer3MdctIn + n];
      const float* x = in + n * kLayer3RowBands;
      for (int band = 0; band < kLayer3RowBands; ++band) row[band] += weight * x[band];
    }
  }
}

float Layer3Power_C(const float* lines, float* powered) {
  float peak = 0;
  for (int i = 0; i < kLayer3RowLines; ++i) {
    const float magnitude = std::fabs(lines[i]);
    powered[i] = std::sqrt(magnitude * std::sqrt(magnitude));
    peak = std::max(peak, powered[i]);
  }
  return peak;
}

void Layer3Quantize_C(const float* powered, float step, float rounding, int* values) {
  for (int i = 0; i < kLayer3RowLines; ++i) values[i] = static_cast<int>(powered[i] * step + rounding);
}
