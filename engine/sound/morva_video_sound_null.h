// The silent output: its clock is the performance counter while started
// and not paused, and its thread pulls the PCM through the callback and
// drops it, so that the player's audio queue keeps draining.
#pragma once

#include <memory>

#include "engine/base/x_crit_sec.h"
#include "engine/morvavid.h"
#include "engine/base/plain_ref_counted.h"
#include "engine/sound/sound_output_thread.h"

class CMorvaVideoSound_NULL final : public PlainRefCounted<IMorvaVideoSound> {
 public:
  // Frames asked for per turn of the drain thread.
  static constexpr int kDrainFrames = 1024;

  CMorvaVideoSound_NULL();
  ~CMorvaVideoSound_NULL() override;

  HRESULT STDMETHODCALLTYPE Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE Start() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause(BOOL pause) override;
  HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) override;
  HRESULT STDMETHODCALLTYPE SetVolume(int volume) override;

 private:
  LONGLONG GetClock();
  static LONGLONG CounterNow();

  static unsigned ThreadEntry(void* self);
  unsigned ThreadLoop();

  LONGLONG frequency_ = 0;
  LONGLONG counterAtStart_ = 0;
  LONGLONG accumulated_ = 0;
  BOOL running_ = FALSE;

  // Lives as long as the object, so that a call on an output that is not
  // open finds a lock to take.
  XCritSec lock_;
  SoundOutputThread drain_;
  IMorvaVideoSoundCB* callback_ = nullptr;
  // kDrainFrames frames at the stream's channel count (at least stereo).
  std::unique_ptr<BYTE[]> scratch_;
};
