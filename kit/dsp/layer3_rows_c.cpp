#include "kit/dsp/layer3_rows.h"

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

void Layer3Quantize_C(const float* powered, float step, float rounding, int* values) {
  for (int i = 0; i < kLayer3RowLines; ++i) values[i] = static_cast<int>(powered[i] * step + rounding);
}
