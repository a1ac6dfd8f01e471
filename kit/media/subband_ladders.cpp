#include "kit/media/subband_ladders.h"

namespace {

constexpr QuantizerStep Step(int levels, int sampleBits) { return {levels, 3 * sampleBits}; }

// The quantizer classes of layer II; the grouped ones code three samples
// in one word.
constexpr QuantizerStep k3{3, 5}, k5{5, 7}, k7 = Step(7, 3), k9{9, 10}, k15 = Step(15, 4), k31 = Step(31, 5),
                        k63 = Step(63, 6), k127 = Step(127, 7), k255 = Step(255, 8), k511 = Step(511, 9),
                        k1023 = Step(1023, 10), k2047 = Step(2047, 11), k4095 = Step(4095, 12),
                        k8191 = Step(8191, 13), k16383 = Step(16383, 14), k32767 = Step(32767, 15),
                        k65535 = Step(65535, 16);

constexpr QuantizerStep kLayer1[] = {Step(3, 2),     Step(7, 3),     Step(15, 4),    Step(31, 5),   Step(63, 6),
                                     Step(127, 7),   Step(255, 8),   Step(511, 9),   Step(1023, 10), Step(2047, 11),
                                     Step(4095, 12), Step(8191, 13), Step(16383, 14), Step(32767, 15)};

// Rows of ISO/IEC 11172-3 tables B.2a and B.2b ...
constexpr QuantizerStep kWideLow[] = {k3,    k7,    k15,   k31,    k63,    k127,   k255,  k511,
                                      k1023, k2047, k4095, k8191, k16383, k32767, k65535};
constexpr QuantizerStep kWideMid[] = {k3,   k5,   k7,    k9,    k15,   k31,   k63,  k127,
                                      k255, k511, k1023, k2047, k4095, k8191, k65535};
constexpr QuantizerStep kWideHigh[] = {k3, k5, k7, k9, k15, k31, k65535};
constexpr QuantizerStep kWideTop[] = {k3, k5, k65535};
// ... of tables B.2c and B.2d ...
constexpr QuantizerStep kNarrowLow[] = {k3,   k5,   k9,    k15,   k31,   k63,   k127,   k255,
                                        k511, k1023, k2047, k4095, k8191, k16383, k32767};
constexpr QuantizerStep kNarrowHigh[] = {k3, k5, k9, k15, k31, k63, k127};
// ... and of ISO/IEC 13818-3 table B.1 for the low sample rates.
constexpr QuantizerStep kLowRateLow[] = {k3,   k5,   k7,    k9,    k15,   k31,   k63,  k127,
                                         k255, k511, k1023, k2047, k4095, k8191, k16383};
constexpr QuantizerStep kLowRateTop[] = {k3, k5, k9};

template <int N>
constexpr SubbandLadder Ladder(const QuantizerStep (&steps)[N]) {
  return {steps, N, N == 15 ? 4 : (N == 7 ? 3 : 2)};
}

constexpr SubbandLadder kLayer1Ladder{kLayer1, 14, 4};

constexpr SubbandLadder W0 = Ladder(kWideLow), W1 = Ladder(kWideMid), W2 = Ladder(kWideHigh), W3 = Ladder(kWideTop);
constexpr SubbandLadder N0 = Ladder(kNarrowLow), N1 = Ladder(kNarrowHigh);
constexpr SubbandLadder L0 = Ladder(kLowRateLow), L1 = Ladder(kNarrowHigh), L2 = Ladder(kLowRateTop);

constexpr SubbandLadder kWide[30] = {W0, W0, W0, W1, W1, W1, W1, W1, W1, W1, W1, W2, W2, W2, W2,
                                     W2, W2, W2, W2, W2, W2, W2, W2, W3, W3, W3, W3, W3, W3, W3};
constexpr SubbandLadder kNarrow[12] = {N0, N0, N1, N1, N1, N1, N1, N1, N1, N1, N1, N1};
constexpr SubbandLadder kLowRate[30] = {L0, L0, L0, L0, L1, L1, L1, L1, L1, L1, L1, L2, L2, L2, L2,
                                        L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2, L2};

}  // namespace

const SubbandLadder& Layer1Ladder() { return kLayer1Ladder; }

Layer2Table SelectLayer2Table(int sampleRate, int channelKilobits) {
  if (sampleRate < 32000) return {kLowRate, 30};
  if ((sampleRate == 48000 && channelKilobits >= 56) || (channelKilobits >= 56 && channelKilobits <= 80))
    return {kWide, 27};
  if (sampleRate != 48000 && channelKilobits >= 96) return {kWide, 30};
  return {kNarrow, sampleRate == 32000 ? 12 : 8};
}
