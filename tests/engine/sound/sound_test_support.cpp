#include "sound_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

SampleAt CountingSamples(int seed) {
  return [seed](std::size_t index) {
    return static_cast<std::int16_t>(1 + (static_cast<std::size_t>(seed) * 7919 + index) % 32000);
  };
}

RecordingSource::RecordingSource(int channels, SampleAt sample, int mostFramesPerCall)
    : channels_(channels), sample_(std::move(sample)), mostFramesPerCall_(mostFramesPerCall) {}

int RecordingSource::FillAudio(BYTE* buffer, int frames) {
  ++calls_;
  asked_.push_back(frames);
  const int given = dry_ ? 0 : std::min(frames, mostFramesPerCall_);
  for (int at = 0; at < given * channels_; ++at) {
    const std::int16_t value = sample_(delivered_.size());
    std::memcpy(buffer + 2 * at, &value, sizeof value);
    delivered_.push_back(value);
  }
  return given;
}

LONGLONG ClockOf(IMorvaVideoSound* output) {
  LONGLONG time = -1;
  output->GetTime(&time);
  return time;
}

LONGLONG WaitForClock(IMorvaVideoSound* output, LONGLONG target) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  LONGLONG time = ClockOf(output);
  while (time < target && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    time = ClockOf(output);
  }
  return time;
}

std::vector<std::int16_t> WithoutSilence(const std::vector<std::int16_t>& samples) {
  std::vector<std::int16_t> sound;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(sound), [](std::int16_t s) { return s != 0; });
  return sound;
}
