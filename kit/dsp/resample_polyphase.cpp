#include "kit/dsp/resample_polyphase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include "kit/dsp/kaiser_sinc.h"
#include "kit/dsp/resample_dot.h"
#include "kit/dsp/sample_convert.h"

// The caller's bytes hold, from the first 64-byte boundary on, this header,
// the bank of phases x taps coefficients and the window: the input of up to
// kWindowAnchors output positions converted to float.
struct KitResamplePolyphaseState {
  static constexpr std::uint32_t kMagic = 0x50505253;  // marks an initialised state
  std::uint32_t magic;
  int phases;  // output positions per input sample: outRate reduced
  int step;    // input samples per `phases` outputs: inRate reduced
  int taps;
};

namespace {

constexpr std::size_t kAlignment = 64;
constexpr int kWindowAnchors = 1024;
constexpr int kSumsPerConversion = 256;  // outputs rounded to 16 bits at a time
constexpr std::size_t kHeaderBytes = (sizeof(KitResamplePolyphaseState) + kAlignment - 1) / kAlignment * kAlignment;

template <class T>
T* AlignUp(T* pointer) {
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  return reinterpret_cast<T*>((address + kAlignment - 1) / kAlignment * kAlignment);
}

KitResamplePolyphaseState* Header(KitResamplePolyphaseState* state) {
  return reinterpret_cast<KitResamplePolyphaseState*>(AlignUp(reinterpret_cast<std::byte*>(state)));
}
float* Bank(KitResamplePolyphaseState* header) {
  return reinterpret_cast<float*>(reinterpret_cast<std::byte*>(header) + kHeaderBytes);
}

// Each input anchor's taps reach taps / 2 - 1 samples back and taps / 2
// ahead.
long long WindowSamples(long long taps) { return kWindowAnchors + taps - 1; }

float* Window(KitResamplePolyphaseState* header) {
  return Bank(header) + static_cast<std::size_t>(header->phases) * static_cast<std::size_t>(header->taps);
}

// The size in bytes, or -1 when it does not fit an int.
long long StateBytes(int inRate, int outRate, int filterLength) {
  const long long phases = outRate / std::gcd(inRate, outRate);
  const long long taps = KitResampleTaps(filterLength);
  const long long bytes = static_cast<long long>(kAlignment) + kHeaderBytes +
                          (phases * taps + WindowSamples(taps)) * static_cast<long long>(sizeof(float));
  return bytes <= std::numeric_limits<int>::max() ? bytes : -1;
}

bool ValidSizes(int inRate, int outRate, int filterLength) {
  return inRate > 0 && outRate > 0 && filterLength > 0 && filterLength <= std::numeric_limits<int>::max() - 3;
}

}  // namespace

int KitResamplePolyphaseGetSize(int inRate, int outRate, int filterLength, int* bytes) {
  if (bytes == nullptr) return KIT_ERR_NULL;
  if (!ValidSizes(inRate, outRate, filterLength)) return KIT_ERR_SIZE;
  const long long size = StateBytes(inRate, outRate, filterLength);
  if (size < 0) return KIT_ERR_SIZE;
  *bytes = static_cast<int>(size);
  return KIT_OK;
}

int KitResamplePolyphaseInit(int inRate, int outRate, int filterLength, float rollOff, float alpha,
                             KitResamplePolyphaseState* state) {
  if (state == nullptr) return KIT_ERR_NULL;
  if (!ValidSizes(inRate, outRate, filterLength) || StateBytes(inRate, outRate, filterLength) < 0) return KIT_ERR_SIZE;
  if (!(rollOff > 0.0f && rollOff <= 1.0f) || !(alpha >= 0.0f)) return KIT_ERR_RANGE;
  const int divisor = std::gcd(inRate, outRate);
  KitResamplePolyphaseState* header = Header(state);
  header->phases = outRate / divisor;
  header->step = inRate / divisor;
  header->taps = KitResampleTaps(filterLength);
  // Cycles per input sample: the lower rate's Nyquist frequency, scaled.
  const double cutoff = 0.5 * rollOff * std::min(1.0, static_cast<double>(outRate) / inRate);
  KitDesignKaiserSincBank(Bank(header), header->phases, header->taps, cutoff, alpha);
  header->magic = KitResamplePolyphaseState::kMagic;
  return KIT_OK;
}

int KitResamplePolyphase16s(const int16_t* src, int len, int16_t* dst, float gain, double* time, int* outLen,
                            KitResamplePolyphaseState* state) {
  if (src == nullptr || dst == nullptr || time == nullptr || outLen == nullptr || state == nullptr) {
    return KIT_ERR_NULL;
  }
  KitResamplePolyphaseState* header = Header(state);
  if (header->magic != KitResamplePolyphaseState::kMagic) return KIT_ERR_CONTEXT;
  if (len <= 0) return KIT_OK;
  const int taps = header->taps;
  const int halfTaps = taps / 2;
  if (!(*time >= halfTaps - 1) || !(*time < static_cast<double>(std::numeric_limits<int>::max()))) {
    return KIT_ERR_RANGE;
  }

  // Positions are kept as a whole input sample and a phase, so they never
  // drift however many outputs a call makes.
  long long sample = static_cast<long long>(*time);
  long long phase = std::llround((*time - static_cast<double>(sample)) * header->phases);
  if (phase >= header->phases) {
    ++sample;
    phase -= header->phases;
  }
  const int wholeStep = header->step / header->phases;
  const int phaseStep = header->step % header->phases;
  const long long end = static_cast<long long>(*time) + len;
  const float* bank = Bank(header);
  float* window = Window(header);
  const KitDotRows dots = KitResampleDotRows();
  // The sums are at the window's scale, 2^-15 of the samples', which the
  // conversion to 16 bits scales back; all the scalings by powers of two are
  // exact, so each output is round(sum of sample x tap, times gain) of the
  // 16-bit samples themselves.
  float sums[kSumsPerConversion];
  int pending = 0;
  int produced = 0;
  const auto flushSums = [&] {
    for (int k = 0; k < pending; ++k) sums[k] *= gain;
    KitConvertFloatToS16(sums, dst + produced, static_cast<std::size_t>(pending));
    produced += pending;
    pending = 0;
  };
  while (sample < end) {
    // Each input sample is converted once per window, not once per tap.
    const long long first = sample - halfTaps + 1;
    const long long windowEnd = std::min(end, sample + kWindowAnchors);
    KitConvertS16ToFloat(src + first, window, static_cast<std::size_t>(windowEnd - sample + taps - 1));
    while (sample < windowEnd) {
      KitDotBatch batch{};  // every batch gets a row, which -O3 cannot prove
      int rows = 0;
      for (; rows < kKitDotBatch && sample < windowEnd; ++rows) {
        batch.samples[rows] = window + (sample - halfTaps + 1 - first);
        batch.taps[rows] = bank + phase * taps;
        sample += wholeStep;
        phase += phaseStep;
        if (phase >= header->phases) {
          ++sample;
          phase -= header->phases;
        }
      }
      // A short last batch repeats its first row; those sums are not used.
      for (int k = rows; k < kKitDotBatch; ++k) {
        batch.samples[k] = batch.samples[0];
        batch.taps[k] = batch.taps[0];
      }
      if (pending > kSumsPerConversion - kKitDotBatch) flushSums();
      dots(batch, taps, sums + pending);
      pending += rows;
    }
  }
  flushSums();
  *time = static_cast<double>(sample) + static_cast<double>(phase) / header->phases;
  *outLen = produced;
  return KIT_OK;
}
