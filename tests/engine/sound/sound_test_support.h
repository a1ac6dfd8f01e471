// Callbacks and waits shared by the sound output tests.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/morvavid.h"
#include "platform/com.h"

using SampleAt = std::function<std::int16_t(std::size_t index)>;

// Never 0, so that silence and delivered sound cannot be confused; `seed`
// tells two sequences apart.
SampleAt CountingSamples(int seed);

// Hands out samples by their running index and records what it was asked
// for and what it delivered. Read the records once the output is closed.
class RecordingSource final : public IMorvaVideoSoundCB {
 public:
  RecordingSource(int channels, SampleAt sample, int mostFramesPerCall = INT_MAX);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  int STDMETHODCALLTYPE FillAudio(BYTE* buffer, int frames) override;
  // While dry, FillAudio delivers nothing; safe to call while the output runs.
  void SetDry(bool dry) { dry_ = dry; }

  const std::vector<std::int16_t>& Delivered() const { return delivered_; }
  const std::vector<int>& Asked() const { return asked_; }
  int Calls() const { return calls_.load(); }

 private:
  const int channels_;
  const SampleAt sample_;
  const int mostFramesPerCall_;
  std::vector<std::int16_t> delivered_;
  std::vector<int> asked_;
  std::atomic<int> calls_{0};
  std::atomic<bool> dry_{false};
};

// Polls the output's clock until it reaches `target` (100 ns units) or a
// generous timeout passes; returns the last value read.
LONGLONG WaitForClock(IMorvaVideoSound* output, LONGLONG target);

LONGLONG ClockOf(IMorvaVideoSound* output);

// The samples that are not silence, in order.
std::vector<std::int16_t> WithoutSilence(const std::vector<std::int16_t>& samples);
