// The stand-in's own device and buffer objects behind the DirectSound
// interfaces.
#pragma once

#include <atomic>

#include "platform/com_object.h"
#include "platform/direct_sound.h"

// 16-bit PCM of one to eight channels with consistent block and byte rates.
bool IsPlayablePcm(const WAVEFORMATEX& format);

class DirectSoundDevice final : public ComObject<IDirectSound8> {
 public:
  // Takes the caller's hold on SDL audio and gives it back when destroyed.
  DirectSoundDevice() : ComObject(IID_IDirectSound8) {}
  ~DirectSoundDevice() override;

  HRESULT STDMETHODCALLTYPE CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                              IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override;

  DWORD CooperativeLevel() const { return level_.load(); }

 private:
  std::atomic<DWORD> level_{0};
};

HRESULT CreatePrimarySoundBuffer(DirectSoundDevice* device, IDirectSoundBuffer** out);
HRESULT CreateSecondarySoundBuffer(DirectSoundDevice* device, const DSBUFFERDESC& description,
                                   IDirectSoundBuffer** out);
