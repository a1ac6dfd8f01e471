// The 32-band polyphase analysis filter bank of MPEG audio layers I and II
// (ISO/IEC 11172-3): each step takes 32 new samples of one channel and
// gives one sample of each of the 32 sub-bands.
#pragma once

#include "kit/dsp/subband_window.h"

inline constexpr int kSubbands = 32;

class SubbandAnalysis {
 public:
  SubbandAnalysis() { Reset(); }
  // Forgets the history: the next step sees silence before its samples.
  void Reset();
  // `samples`: 32 new samples at full scale 1.0, oldest first.
  void Step(const float* samples, float* subbands);

 private:
  float history_[kSubbandWindowTaps];  // newest sample first
};
