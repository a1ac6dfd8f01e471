#include <gtest/gtest.h>

#include <cmath>

#include "kit/dsp/subband_analysis.h"

namespace {

// Sub-band b covers b/64 to (b+1)/64 of the sample rate. A tone in the
// middle of a band comes out in that band, with what leaks into the others
// far below it (the window's stop band reaches about -90 dB; the bands next
// door overlap a little near their edges, not at the centre).
TEST(SubbandAnalysis, AToneComesOutInItsOwnBand) {
  for (int band : {0, 3, 16, 31}) {
    SubbandAnalysis analysis;
    double energy[kSubbands] = {};
    const double frequency = (band + 0.5) / 64;  // cycles a sample
    float samples[kSubbands], subbands[kSubbands];
    for (int step = 0; step < 64; ++step) {
      for (int i = 0; i < kSubbands; ++i) samples[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * (step * kSubbands + i)));
      analysis.Step(samples, subbands);
      if (step < 16) continue;  // the window fills
      for (int i = 0; i < kSubbands; ++i) energy[i] += subbands[i] * subbands[i];
    }
    for (int i = 0; i < kSubbands; ++i) {
      if (i == band) continue;
      EXPECT_LT(10 * std::log10(energy[i] / energy[band]), -60) << "tone in band " << band << ", leak into " << i;
    }
    // The bank keeps the level: a sine of amplitude 0.5 gives about that in its band.
    EXPECT_NEAR(std::sqrt(2 * energy[band] / 48), 0.5, 0.05) << band;
  }
}

}  // namespace
