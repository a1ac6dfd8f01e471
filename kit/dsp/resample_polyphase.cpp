#include "kit/dsp/resample_polyphase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <type_traits>

#include "kit/dsp/kaiser_sinc.h"
#include "kit/dsp/resample_dot.h"
#include "kit/dsp/sample_round.h"

// The caller's bytes hold, from the first 64-byte boundary on, this header
// and then the bank of phases x taps coefficients.
struct KitResamplePolyphaseState {
  static constexpr std::uint32_t kMagic = 0x50505253;  // marks an initialised state
  std::uint32_t magic;
  int phases;  // output positions per input sample: outRate reduced
  int step;    // input samples per `phases` outputs: inRate reduced
  int taps;
};

namespace {

constexpr std::size_t kAlignment = 64;
constexpr std::size_t kHeaderBytes = (sizeof(KitResamplePolyphaseState) + kAlignment - 1) / kAlignment * kAlignment;

template <class T>
T* AlignUp(T* pointer) {
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  return reinterpret_cast<T*>((address + kAlignment - 1) / kAlignment * kAlignment);
}

KitResamplePolyphaseState* Header(KitResamplePolyphaseState* state) {
  return reinterpret_cast<KitResamplePolyphaseState*>(AlignUp(reinterpret_cast<std::byte*>(state)));
}
const KitResamplePolyphaseState* Header(const KitResamplePolyphaseState* state) {
  return reinterpret_cast<const KitResamplePolyphaseState*>(AlignUp(reinterpret_cast<const std::byte*>(state)));
}

template <class Header>
auto* Bank(Header* header) {
  using Float = std::conditional_t<std::is_const_v<Header>, const float, float>;
  using Byte = std::conditional_t<std::is_const_v<Header>, const std::byte, std::byte>;
  return reinterpret_cast<Float*>(reinterpret_cast<Byte*>(header) + kHeaderBytes);
}

// The size in bytes, or -1 when it does not fit an int.
long long StateBytes(int inRate, int outRate, int filterLength) {
  const long long phases = outRate / std::gcd(inRate, outRate);
  const long long bytes = static_cast<long long>(kAlignment) + kHeaderBytes +
                          phases * KitResampleTaps(filterLength) * static_cast<long long>(sizeof(float));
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
                            const KitResamplePolyphaseState* state) {
  if (src == nullptr || dst == nullptr || time == nullptr || outLen == nullptr || state == nullptr) {
    return KIT_ERR_NULL;
  }
  const KitResamplePolyphaseState* header = Header(state);
  if (header->magic != KitResamplePolyphaseState::kMagic) return KIT_ERR_CONTEXT;
  if (len <= 0) return KIT_OK;
  const int halfTaps = header->taps / 2;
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
  const long long end = static_cast<long long>(*time) + len;
  const float* bank = Bank(header);
  const KitDotRow dot = KitResampleDotRow();
  int produced = 0;
  while (sample < end) {
    const float sum = dot(src + (sample - halfTaps + 1), bank + phase * header->taps, header->taps);
    dst[produced++] = static_cast<int16_t>(KitRoundSaturate<-32768, 32767>(sum * gain));
    phase += header->step;
    sample += phase / header->phases;
    phase %= header->phases;
  }
  *time = static_cast<double>(sample) + static_cast<double>(phase) / header->phases;
  *outLen = produced;
  return KIT_OK;
}
