// The primary buffer only checks the output format: each secondary buffer
// plays on a device of its own format, which SDL converts for the hardware.
#include <new>

#include "platform/direct_sound_objects.h"

namespace {

class PrimarySoundBuffer final : public ComObject<IDirectSoundBuffer> {
 public:
  explicit PrimarySoundBuffer(DirectSoundDevice* device) : ComObject(IID_IDirectSoundBuffer), device_(device) {
    device_->AddRef();
  }
  ~PrimarySoundBuffer() override { device_->Release(); }

  HRESULT STDMETHODCALLTYPE SetFormat(const WAVEFORMATEX* format) override {
    if (format == nullptr) return DSERR_INVALIDPARAM;
    if (device_->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    return IsPlayablePcm(*format) ? S_OK : DSERR_BADFORMAT;
  }

  HRESULT STDMETHODCALLTYPE GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE GetStatus(DWORD*) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override {
    return DSERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE Restore() override { return DSERR_INVALIDCALL; }

 private:
  DirectSoundDevice* device_;
};

}  // namespace

HRESULT CreatePrimarySoundBuffer(DirectSoundDevice* device, IDirectSoundBuffer** out) {
  *out = new (std::nothrow) PrimarySoundBuffer(device);
  return *out != nullptr ? S_OK : DSERR_OUTOFMEMORY;
}
