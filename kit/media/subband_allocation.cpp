#include "kit/media/subband_allocation.h"

#include <cmath>

namespace {

// The signal to noise ratio of a uniform quantizer with `levels` levels.
float StepSnrDb(int levels) { return 20.0f * std::log10(static_cast<float>(levels)); }

int CodeBits(const BandDemand& band, int code) {
  if (code == 0) return 0;
  return band.sideBits + band.triples * band.ladder->steps[code - 1].tripleBits;
}

// How far the band's noise with `code` lies above its mask; <= 0 when masked
// or when its ladder has no finer step.
float Shortfall(const BandDemand& band, int code) {
  if (code == band.ladder->count) return 0;
  return band.maskDistanceDb - (code == 0 ? 0.0f : StepSnrDb(band.ladder->steps[code - 1].levels));
}

}  // namespace

int AllocateSubbandBits(const BandDemand* bands, int count, int bits, int* codes) {
  constexpr int kMaxBands = 64;
  float shortfall[kMaxBands];
  for (int i = 0; i < count; ++i) {
    codes[i] = 0;
    shortfall[i] = Shortfall(bands[i], 0);
  }
  int used = 0;
  for (;;) {
    int worst = -1;
    for (int i = 0; i < count; ++i) {
      if (shortfall[i] > 0 && (worst < 0 || shortfall[i] > shortfall[worst])) worst = i;
    }
    if (worst < 0) return used;
    const BandDemand& band = bands[worst];
    const int more = CodeBits(band, codes[worst] + 1) - CodeBits(band, codes[worst]);
    if (used + more > bits) {
      shortfall[worst] = 0;  // no room for its next step
      continue;
    }
    used += more;
    shortfall[worst] = Shortfall(band, ++codes[worst]);
  }
}
