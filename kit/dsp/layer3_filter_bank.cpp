#include "kit/dsp/layer3_filter_bank.h"

#include <cmath>
#include <cstring>

#include "kit/dsp/layer3_rows.h"

namespace {

constexpr int kAliasButterflies = 8;

struct Butterflies {
  float cs[kAliasButterflies];
  float ca[kAliasButterflies];
};

// ISO/IEC 11172-3 Table B.9: the coefficients c_i of the butterflies.
const Butterflies& AliasButterflies() {
  static const Butterflies b = [] {
    constexpr double c[kAliasButterflies] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    Butterflies t{};
    for (int i = 0; i < kAliasButterflies; ++i) {
      const double root = std::sqrt(1 + c[i] * c[i]);
      t.cs[i] = static_cast<float>(1 / root);
      t.ca[i] = static_cast<float>(c[i] / root);
    }
    return t;
  }();
  return b;
}

}  // namespace

void Layer3FilterBank::Reset() {
  analysis_.Reset();
  std::memset(window_, 0, sizeof window_);
}

void Layer3FilterBank::Granule(const float* samples, float* lines) {
  std::memcpy(window_[0], window_[kLayer3SubbandLines], sizeof(float) * kLayer3SubbandLines * kSubbands);
  for (int step = 0; step < kLayer3SubbandLines; ++step) {
    float* row = window_[kLayer3SubbandLines + step];
    analysis_.Step(samples + step * kSubbands, row);
    // The decoder turns every other sample of the odd sub-bands over after
    // its inverse MDCT; doing it before the MDCT here cancels that.
    if (step % 2 == 1) {
      for (int band = 1; band < kSubbands; band += 2) row[band] = -row[band];
    }
  }
  float spectrum[kLayer3SubbandLines][kSubbands];
  KitLayer3Mdct()(&window_[0][0], &spectrum[0][0]);
  for (int band = 0; band < kSubbands; ++band) {
    for (int k = 0; k < kLayer3SubbandLines; ++k) lines[band * kLayer3SubbandLines + k] = spectrum[k][band];
  }
  // The decoder's butterflies rotate each pair of lines about the sub-band
  // boundary; these rotate them back.
  const Butterflies& b = AliasButterflies();
  for (int band = 1; band < kSubbands; ++band) {
    float* upper = lines + band * kLayer3SubbandLines;
    for (int i = 0; i < kAliasButterflies; ++i) {
      const float below = upper[-1 - i], above = upper[i];
      upper[-1 - i] = below * b.cs[i] + above * b.ca[i];
      upper[i] = above * b.cs[i] - below * b.ca[i];
    }
  }
}
