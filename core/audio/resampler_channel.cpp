#include "core/audio/resampler_channel.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kInitialCapacity = 512;
constexpr float kGain = 0.98f;
constexpr float kRollOff = 0.95f;
constexpr float kKaiserAlpha = 9.0f;

// Enough for the held history and a block of `capacity` frames, also when
// the history exceeds the capacity.
std::size_t InputSamples(int history, int capacity) {
  const std::size_t h = static_cast<std::size_t>(history);
  const std::size_t c = static_cast<std::size_t>(capacity);
  return std::max(h + 2 * c, 2 * h + c) + 2;
}

// A block of `capacity` frames yields at most capacity x out / in outputs,
// rounded up.
std::size_t OutputSamples(ResampleRates rates, int capacity) {
  const unsigned long long product = static_cast<unsigned long long>(capacity) * static_cast<unsigned>(rates.out);
  return static_cast<std::size_t>((product + static_cast<unsigned>(rates.in) - 1) / static_cast<unsigned>(rates.in)) + 2;
}

ResamplerBuffers AllocateBuffers(int history, ResampleRates rates, int capacity) {
  ResamplerBuffers buffers{AllocateAligned<int16_t>(InputSamples(history, capacity) * sizeof(int16_t)),
                           AllocateAligned<int16_t>(OutputSamples(rates, capacity) * sizeof(int16_t))};
  if (!buffers.input || !buffers.output) return {};
  return buffers;
}

}  // namespace

int ResamplerHistory(int filterLength) { return KitResampleTaps(filterLength) / 2 + 1; }

bool SetUpResamplerChannel(ResamplerChannel& channel, ResampleRates rates, int filterLength) {
  int bytes = 0;
  if (KitResamplePolyphaseGetSize(rates.in, rates.out, filterLength, &bytes) != KIT_OK) return false;
  channel.filter = AllocateAligned<KitResamplePolyphaseState>(static_cast<std::size_t>(bytes));
  if (!channel.filter) return false;
  if (KitResamplePolyphaseInit(rates.in, rates.out, filterLength, kRollOff, kKaiserAlpha, channel.filter.get()) !=
      KIT_OK) {
    return false;
  }
  const int history = ResamplerHistory(filterLength);
  ResamplerBuffers buffers = AllocateBuffers(history, rates, kInitialCapacity);
  if (!buffers.input) return false;
  channel.history = history;
  channel.time = history;
  channel.filled = history;
  channel.capacity = kInitialCapacity;
  channel.input = std::move(buffers.input);
  channel.output = std::move(buffers.output);
  std::memset(channel.input.get(), 0, static_cast<std::size_t>(history) * sizeof(int16_t));
  return true;
}

ResamplerBuffers GrowResamplerBuffers(const ResamplerChannel& channel, ResampleRates rates, int capacity) {
  // Positions inside the input are ints.
  if (InputSamples(channel.history, capacity) > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  ResamplerBuffers buffers = AllocateBuffers(channel.history, rates, capacity);
  if (buffers.input) {
    std::memcpy(buffers.input.get(), channel.input.get(), static_cast<std::size_t>(channel.filled) * sizeof(int16_t));
  }
  return buffers;
}

int ResampleChannelBlock(ResamplerChannel& channel, const int16_t* src, int frames, int stride, int16_t* dst) {
  int16_t* input = channel.input.get();
  for (int i = 0; i < frames; ++i) input[channel.filled + i] = src[static_cast<std::size_t>(i) * stride];
  channel.filled += frames;

  const int len = channel.filled - static_cast<int>(channel.time) - channel.history;
  int produced = 0;
  if (KitResamplePolyphase16s(input, len, channel.output.get(), kGain, &channel.time, &produced,
                              channel.filter.get()) != KIT_OK) {
    produced = 0;
  }
  for (int j = 0; j < produced; ++j) dst[static_cast<std::size_t>(j) * stride] = channel.output.get()[j];

  // Drop what no later instant needs. When the ratio steps further than the
  // held input reaches, the next instant lies in input still to come: drop
  // all and keep the time relative to it.
  const int consumed = std::min(static_cast<int>(channel.time) - channel.history, channel.filled);
  std::memmove(input, input + consumed, static_cast<std::size_t>(channel.filled - consumed) * sizeof(int16_t));
  channel.filled -= consumed;
  channel.time -= consumed;
  return produced;
}
