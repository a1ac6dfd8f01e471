// The DirectSound 8 output: a feeder thread pulls PCM through the callback
// into a 200 ms looping buffer in whole 4,000-byte units; the clock is the
// sound handed to the buffer minus what is still queued in it. When the
// callback falls behind, the buffer plays silence and the clock holds.
#pragma once

#include "engine/base/x_crit_sec.h"
#include "engine/morvavid.h"
#include "engine/base/plain_ref_counted.h"
#include "engine/sound/sound_output_thread.h"
#include "platform/direct_sound.h"

class CMorvaVideoSound_DS final : public PlainRefCounted<IMorvaVideoSound> {
 public:
  // The unit of every write and the size of the staging block.
  static constexpr int kUnitBytes = 4000;

  CMorvaVideoSound_DS();
  ~CMorvaVideoSound_DS() override;

  HRESULT STDMETHODCALLTYPE Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE Start() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause(BOOL pause) override;
  HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) override;
  HRESULT STDMETHODCALLTYPE SetVolume(int volume) override;

 private:
  // The window, the device, its buffers and the feeder thread (not yet
  // running); Close undoes whatever a failure leaves made.
  HRESULT CreateOutput(int channels, int samplesPerSecond);
  HRESULT OpenDevice(const WAVEFORMATEX& format);
  void ClearQueue();

  static unsigned ThreadEntry(void* self);
  unsigned ThreadLoop();
  // One turn of the feeder, under the output lock.
  HRESULT FillBuffer();
  void TrackPlayback();
  void WriteSilence(DWORD offset, DWORD bytes);
  HRESULT WriteStagedUnit();

  HWND window_ = nullptr;
  HINSTANCE instance_ = nullptr;
  IDirectSound8* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;
  IDirectSoundBuffer* secondary_ = nullptr;

  int channels_ = 0;
  int samplesPerSecond_ = 0;
  int bufferBytes_ = -1;
  int startThreshold_ = -1;
  DWORD writeOffset_ = 0;
  // The play cursor at the feeder's last turn.
  DWORD lastPlayCursor_ = 0;
  // Not yet played, from the play cursor to the write offset; the first
  // silentBytes_ of it are the silence an underrun left there.
  int queuedBytes_ = 0;
  int silentBytes_ = 0;
  // Frames of sound queued.
  int framesQueued_ = 0;
  // 64 bits, so that the clock survives more than 2^31 frames of playback.
  LONGLONG framesWritten_ = 0;
  LONGLONG clock_ = 0;

  // Lives as long as the object, so that a call on an output that is not
  // open finds a lock to take.
  XCritSec lock_;
  SoundOutputThread feeder_;
  BOOL playing_ = FALSE;

  BYTE staging_[kUnitBytes] = {};
  int stagingFill_ = 0;
  IMorvaVideoSoundCB* callback_ = nullptr;
};
