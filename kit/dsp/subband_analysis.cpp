#include "kit/dsp/subband_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "kit/dsp/subband_window.h"

namespace {

constexpr int kPartials = 64;

struct AnalysisTables {
  float window[kSubbandWindowTaps];
  float matrix[kSubbands][kSubbands];  // [n][i]: cos((2i + 1) n pi / 64)
};

const AnalysisTables& Tables() {
  static const AnalysisTables tables = [] {
    AnalysisTables t{};
    for (int i = 0; i < kSubbandWindowTaps; ++i) t.window[i] = SubbandWindowTap(i);
    for (int i = 0; i < kSubbands; ++i) {
      for (int n = 0; n < kSubbands; ++n) t.matrix[n][i] = static_cast<float>(std::cos((2 * i + 1) * n * M_PI / 64));
    }
    return t;
  }();
  return tables;
}

}  // namespace

void SubbandAnalysis::Reset() { std::fill(std::begin(history_), std::end(history_), 0.0f); }

void SubbandAnalysis::Step(const float* samples, float* subbands) {
  const AnalysisTables& t = Tables();
  std::memmove(history_ + kSubbands, history_, sizeof(float) * (kSubbandWindowTaps - kSubbands));
  for (int i = 0; i < kSubbands; ++i) history_[kSubbands - 1 - i] = samples[i];
  // The loops run across independent sums, so that they vectorise.
  float partials[kPartials] = {};
  for (int j = 0; j < kSubbandWindowTaps; j += kPartials) {
    for (int k = 0; k < kPartials; ++k) partials[k] += t.window[j + k] * history_[j + k];
  }
  // Sub-band i is the sum over k of cos((2i + 1)(k - 16) pi / 64) partials[k].
  // With n = k - 16 the cosine is even in n and changes sign from n to
  // 64 - n (n = 32 weighs nothing), which folds the 64 partials into 32.
  float folded[kSubbands];
  folded[0] = partials[16];
  for (int n = 1; n <= 16; ++n) folded[n] = partials[16 + n] + partials[16 - n];
  for (int n = 17; n < kSubbands; ++n) folded[n] = partials[16 + n] - partials[80 - n];
  std::fill(subbands, subbands + kSubbands, 0.0f);
  for (int n = 0; n < kSubbands; ++n) {
    for (int i = 0; i < kSubbands; ++i) subbands[i] += t.matrix[n][i] * folded[n];
  }
}
