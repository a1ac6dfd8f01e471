// A 1 kHz tone at 8 kHz whose granules, once the filter bank has filled,
// all peak within an ulp of the layer III quantiser's bound: at the gain
// they take, the rows that round the product and the sum apart give the
// largest value, and a row that fuses them gives one more.
#pragma once

#include <algorithm>
#include <cmath>

#include "kit/dsp/layer3_filter_bank.h"
#include "kit/dsp/layer3_rows.h"
#include "tests/kit/dsp/layer3_bound.h"

struct Layer3BoundTone {
  int peak = 0;  // the pattern's samples: 0, side, peak, side, 0, -side, -peak, -side
  int side = 0;
  int gain = 0;  // the finest the peak allows with the product and sum rounded apart
  float powered = 0;  // the peak line to the power 3/4

  int Sample(int i) const {
    const int pattern[8] = {0, side, peak, side, 0, -side, -peak, -side};
    return pattern[i % 8];
  }

  // The largest line of a granule once the tone has filled the filter bank,
  // with the rows now selected.
  float SteadyPeakLine() const {
    Layer3FilterBank bank;
    float samples[kLayer3Granule], lines[kLayer3Granule];
    for (int i = 0; i < kLayer3Granule; ++i) samples[i] = static_cast<float>(Sample(i)) / 32768.0f;
    for (int granule = 0; granule < 3; ++granule) bank.Granule(samples, lines);
    float largest = 0;
    for (float line : lines) largest = std::max(largest, std::fabs(line));
    return largest;
  }
};

// Lines are linear in the samples, so from two slopes the pairs (peak, side)
// whose line comes within about an ulp of a target are few to try. A tone
// with gain 0 when none is found.
inline Layer3BoundTone FindLayer3BoundTone() {
  Layer3BoundTone tone{24000, 16971};
  const double base = tone.SteadyPeakLine();
  const double perPeak = (Layer3BoundTone{tone.peak + 1000, tone.side}.SteadyPeakLine() - base) / 1000;
  const double perSide = (Layer3BoundTone{tone.peak, tone.side + 1000}.SteadyPeakLine() - base) / 1000;
  float poweredRow[kLayer3RowLines], linesRow[kLayer3RowLines] = {};
  for (int gain = 120; gain < 160; ++gain) {
    const float step = Layer3TestStep(gain);
    const float powered = LargestTwiceRoundedWithinBound(step);
    if (!FusedPastBound(powered, step)) continue;
    // The lines whose power is that, a few ulps around its 4/3 power.
    float line = std::pow(powered, 4.0f / 3);
    for (int i = 0; i < 4; ++i) line = std::nextafter(line, 0.0f);
    for (int i = 0; i < 8; ++i, line = std::nextafter(line, 2.0f)) {
      linesRow[0] = line;
      if (KitLayer3Power()(linesRow, poweredRow) != powered || std::fabs(line - base) > 0.1 * base) continue;
      const double ulp = std::nextafter(line, 2.0f) - line;
      for (int side = tone.side - 2000; side <= tone.side + 2000; ++side) {
        const int peak = tone.peak + static_cast<int>(std::lround((line - base - perSide * (side - tone.side)) / perPeak));
        const double predicted = base + perPeak * (peak - tone.peak) + perSide * (side - tone.side);
        if (std::fabs(predicted - line) > 1.5 * ulp || peak > 32767) continue;
        const Layer3BoundTone found{peak, side, gain, powered};
        if (found.SteadyPeakLine() == line) return found;
      }
    }
  }
  return {};
}
