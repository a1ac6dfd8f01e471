// The hybrid filter bank of MPEG audio layer III encoding (ISO/IEC
// 11172-3): the 32-band polyphase analysis, then in each sub-band the
// 18-point MDCT over 36 samples with the long window, then the butterflies
// that undo the aliasing between neighbouring sub-bands. Long blocks only.
#pragma once

#include "kit/dsp/subband_analysis.h"

inline constexpr int kLayer3Granule = 576;  // samples in, lines out
inline constexpr int kLayer3SubbandLines = kLayer3Granule / kSubbands;  // 18

class Layer3FilterBank {
 public:
  Layer3FilterBank() { Reset(); }
  void Reset();
  // `samples`: 576 new samples of one channel at full scale 1.0. `lines`:
  // the granule's 576 frequency lines, sub-band after sub-band, scaled so
  // that a decoder's inverse gives the samples back.
  void Granule(const float* samples, float* lines);

 private:
  SubbandAnalysis analysis_;
  // The last two granules of sub-band samples, [time][sub-band]: the MDCT
  // of a granule spans the one before it too.
  float window_[2 * kLayer3SubbandLines][kSubbands];
};
