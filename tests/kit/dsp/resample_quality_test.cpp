// The frequency response of the resampling filter for two rate pairs at
// filter length 64: passband ripple and stopband rejection, printed and held
// to bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <vector>

#include "kit/dsp/kaiser_sinc.h"
#include "kit/dsp/resample_polyphase.h"

namespace {

struct Response {
  double rippleDb;     // peak to peak over the passband
  double rejectionDb;  // the least attenuation over the stopband
};

// The bank interleaved into one filter at `phases` times the input rate;
// its gain at `hz`, relative to DC.
class PrototypeFilter {
 public:
  PrototypeFilter(int inRate, int outRate, int length) : inRate_(inRate) {
    phases_ = outRate / std::gcd(inRate, outRate);
    taps_ = KitResampleTaps(length);
    bank_.resize(static_cast<std::size_t>(phases_) * taps_);
    const double cutoff = 0.5 * 0.95 * std::min(1.0, static_cast<double>(outRate) / inRate);
    KitDesignKaiserSincBank(bank_.data(), phases_, taps_, cutoff, 9.0);
  }

  double GainDb(double hz) const {
    std::complex<double> sum = 0;
    const double cyclesPerSample = hz / inRate_;
    for (int phase = 0; phase < phases_; ++phase) {
      for (int tap = 0; tap < taps_; ++tap) {
        const double distance = (tap - (taps_ / 2 - 1)) - static_cast<double>(phase) / phases_;
        sum += static_cast<double>(bank_[static_cast<std::size_t>(phase) * taps_ + tap]) *
               std::polar(1.0, -2.0 * std::numbers::pi * cyclesPerSample * distance);
      }
    }
    return 20.0 * std::log10(std::abs(sum) / phases_);
  }

  // Ripple over [0, passEnd], rejection over [stopStart, stopEnd].
  Response Measure(double passEnd, double stopStart, double stopEnd, int points) const {
    double low = 1e9, high = -1e9, worst = -1e9;
    for (int i = 0; i <= points; ++i) {
      const double gain = GainDb(passEnd * i / points);
      low = std::min(low, gain);
      high = std::max(high, gain);
      worst = std::max(worst, GainDb(stopStart + (stopEnd - stopStart) * i / points));
    }
    return {high - low, -worst};
  }

 private:
  int inRate_;
  int phases_;
  int taps_;
  std::vector<float> bank_;
};

// The bands of a Kaiser design: the transition is (A - 7.95) / (14.36 x taps)
// cycles per input sample wide around the cut-off, A = 90 dB for alpha 9.
struct Bands {
  double passEnd, stopStart;  // Hz
};

Bands KaiserBands(int inRate, int outRate, int taps) {
  const double cutoff = 0.95 * std::min(inRate, outRate) / 2.0;
  const double transition = (90.0 - 7.95) / (14.36 * taps) * inRate;
  return {cutoff - transition / 2, cutoff + transition / 2};
}

TEST(ResampleQuality, KaiserSincLength64) {
  const int pairs[][2] = {{44100, 48000}, {48000, 22050}};
  for (const auto& pair : pairs) {
    const int in = pair[0];
    const int out = pair[1];
    const PrototypeFilter filter(in, out, 64);
    const Bands bands = KaiserBands(in, out, 64);
    // Images and aliases are checked up to twice the input rate.
    const Response response = filter.Measure(bands.passEnd, bands.stopStart, 2.0 * in, 400);
    const double lowerNyquist = std::min(in, out) / 2.0;
    std::printf(
        "resampler %d -> %d, length 64: passband 0-%.0f Hz ripple %.4f dB; stopband from %.0f Hz rejection %.1f dB; "
        "gain at %.0f Hz (lower Nyquist) %.1f dB\n",
        in, out, bands.passEnd, response.rippleDb, bands.stopStart, response.rejectionDb, lowerNyquist,
        filter.GainDb(lowerNyquist));
    EXPECT_LT(response.rippleDb, 0.01);
    EXPECT_GT(response.rejectionDb, 85.0);
  }
}

}  // namespace
