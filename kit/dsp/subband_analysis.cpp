#include "kit/dsp/subband_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "kit/dsp/subband_window.h"

namespace {

constexpr int kHistory = 512;
constexpr int kPartials = 64;

struct AnalysisTables {
  float window[kHistory];
  float matrix[kSubbands][kPartials];  // cos((2i + 1)(k - 16) pi / 64)
};

const AnalysisTables& Tables() {
  static const AnalysisTables tables = [] {
    AnalysisTables t{};
    for (int i = 0; i < kHistory; ++i) t.window[i] = SubbandWindowTap(i);
    for (int i = 0; i < kSubbands; ++i) {
      for (int k = 0; k < kPartials; ++k) t.matrix[i][k] = static_cast<float>(std::cos((2 * i + 1) * (k - 16) * M_PI / 64));
    }
    return t;
  }();
  return tables;
}

}  // namespace

void SubbandAnalysis::Reset() { std::fill(std::begin(history_), std::end(history_), 0.0f); }

void SubbandAnalysis::Step(const float* samples, float* subbands) {
  const AnalysisTables& t = Tables();
  std::memmove(history_ + kSubbands, history_, sizeof(float) * (kHistory - kSubbands));
  for (int i = 0; i < kSubbands; ++i) history_[kSubbands - 1 - i] = samples[i];
  float partials[kPartials];
  for (int k = 0; k < kPartials; ++k) {
    float sum = 0;
    for (int j = k; j < kHistory; j += kPartials) sum += t.window[j] * history_[j];
    partials[k] = sum;
  }
  for (int i = 0; i < kSubbands; ++i) {
    float sum = 0;
    for (int k = 0; k < kPartials; ++k) sum += t.matrix[i][k] * partials[k];
    subbands[i] = sum;
  }
}
