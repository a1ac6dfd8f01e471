#include "engine/sound/morva_video_sound_null.h"

#include <algorithm>
#include <new>

#include "engine/sound/sound_outputs.h"

namespace {

constexpr DWORD kTurnWaitMs = 10;
constexpr double kUnitsPerSecond = 10000000.0;
constexpr int kFewestScratchChannels = 2;

}  // namespace

IMorvaVideoSound* CreateMorvaVideoSound_NULL() { return new (std::nothrow) CMorvaVideoSound_NULL(); }

CMorvaVideoSound_NULL::CMorvaVideoSound_NULL() {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency)) frequency_ = frequency.QuadPart;
}

CMorvaVideoSound_NULL::~CMorvaVideoSound_NULL() { Close(); }

LONGLONG CMorvaVideoSound_NULL::CounterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

HRESULT CMorvaVideoSound_NULL::Open(int channels, int /*samplesPerSecond*/, IMorvaVideoSoundCB* callback) {
  // A second Open must not leave the first thread running unowned.
  Close();
  const std::size_t scratchBytes =
      static_cast<std::size_t>(kDrainFrames) * std::max(channels, kFewestScratchChannels) * sizeof(std::int16_t);
  scratch_.reset(new (std::nothrow) BYTE[scratchBytes]);
  if (scratch_ == nullptr || !drain_.Create(&ThreadEntry, this)) {
    Close();
    return E_FAIL;
  }
  {
    XAutoLock lock(&lock_);
    callback_ = callback;
  }
  drain_.Resume();
  return S_OK;
}

HRESULT CMorvaVideoSound_NULL::Close() {
  drain_.End();
  scratch_.reset();
  XAutoLock lock(&lock_);
  counterAtStart_ = 0;
  accumulated_ = 0;
  // With the counter at start cleared, a running clock would count from
  // the counter's origin; a reopened output waits for Start.
  running_ = FALSE;
  return S_OK;
}

// Only Stop sets the clock back: a Start while started changes nothing and
// one while paused resumes, as the player sends Start on every Play.
HRESULT CMorvaVideoSound_NULL::Start() {
  XAutoLock lock(&lock_);
  if (running_) return S_OK;
  counterAtStart_ = CounterNow();
  running_ = TRUE;
  return S_OK;
}

HRESULT CMorvaVideoSound_NULL::Stop() {
  XAutoLock lock(&lock_);
  accumulated_ = 0;
  running_ = FALSE;
  return S_OK;
}

HRESULT CMorvaVideoSound_NULL::Pause(BOOL pause) {
  XAutoLock lock(&lock_);
  if (pause) {
    accumulated_ = GetClock();
    running_ = FALSE;
  } else {
    // Sent only to a paused output: the time since the last start was
    // already taken into the accumulated time.
    counterAtStart_ = CounterNow();
    running_ = TRUE;
  }
  return S_OK;
}

HRESULT CMorvaVideoSound_NULL::GetTime(LONGLONG* time) {
  if (time == nullptr) return E_POINTER;
  XAutoLock lock(&lock_);
  *time = GetClock();
  return S_OK;
}

HRESULT CMorvaVideoSound_NULL::SetVolume(int /*volume*/) { return E_NOTIMPL; }

LONGLONG CMorvaVideoSound_NULL::GetClock() {
  XAutoLock lock(&lock_);
  if (!running_ || frequency_ == 0) return accumulated_;
  const LONGLONG elapsed = CounterNow() - counterAtStart_;
  return accumulated_ + static_cast<LONGLONG>(static_cast<double>(elapsed) / static_cast<double>(frequency_) *
                                              kUnitsPerSecond);
}

unsigned CMorvaVideoSound_NULL::ThreadEntry(void* self) {
  return static_cast<CMorvaVideoSound_NULL*>(self)->ThreadLoop();
}

unsigned CMorvaVideoSound_NULL::ThreadLoop() {
  while (drain_.Running()) {
    {
      XAutoLock lock(&lock_);
      // What the callback writes is dropped.
      if (running_ && callback_ != nullptr) callback_->FillAudio(scratch_.get(), kDrainFrames);
    }
    drain_.Wait(kTurnWaitMs);
  }
  return 0;
}
