#include <cstring>
#include <new>

#include "platform/direct_sound_objects.h"
#include "platform/sdl_audio.h"

bool IsPlayablePcm(const WAVEFORMATEX& format) {
  constexpr DWORD kLowestRate = 100;
  constexpr DWORD kHighestRate = 200000;
  constexpr WORD kMostChannels = 8;
  return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 && format.nChannels >= 1 &&
         format.nChannels <= kMostChannels && format.nSamplesPerSec >= kLowestRate &&
         format.nSamplesPerSec <= kHighestRate && format.nBlockAlign == format.nChannels * 2 &&
         format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

DirectSoundDevice::~DirectSoundDevice() { ReleaseSdlAudio(); }

HRESULT DirectSoundDevice::SetCooperativeLevel(HWND window, DWORD level) {
  if (!IsWindow(window) || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  level_ = level;
  return S_OK;
}

HRESULT DirectSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                             IUnknown* outer) {
  if (description == nullptr || buffer == nullptr || description->dwSize != sizeof(DSBUFFERDESC)) {
    return DSERR_INVALIDPARAM;
  }
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  if ((description->dwFlags & DSBCAPS_PRIMARYBUFFER) == 0) {
    return CreateSecondarySoundBuffer(this, *description, buffer);
  }
  if (description->dwBufferBytes != 0 || description->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
  return CreatePrimarySoundBuffer(this, buffer);
}

// A device exists only while some playback device can be opened, so that a
// caller learns at creation that there is nothing to play on.
static bool CanOpenPlayback() {
  const auto silence = [](void*, BYTE* out, int bytes) { std::memset(out, 0, static_cast<std::size_t>(bytes)); };
  const std::uint32_t probe = OpenSdlPlayback(2, 44100, silence, nullptr);
  CloseSdlPlayback(probe);
  return probe != 0;
}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer) {
  if (out == nullptr) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  if (device != nullptr) return DSERR_NODRIVER;
  if (!AcquireSdlAudio()) return DSERR_NODRIVER;
  if (!CanOpenPlayback()) {
    ReleaseSdlAudio();
    return DSERR_NODRIVER;
  }
  auto* created = new (std::nothrow) DirectSoundDevice();
  if (created == nullptr) {
    ReleaseSdlAudio();
    return DSERR_OUTOFMEMORY;
  }
  *out = created;
  return S_OK;
}
