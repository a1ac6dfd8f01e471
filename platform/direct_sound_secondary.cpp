// A secondary buffer: a ring in memory that its own SDL device plays in a
// loop, the play cursor advancing as the device takes the sound.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/direct_sound_objects.h"
#include "platform/test_hooks.h"
#include "platform/sdl_audio.h"
#include "platform/sound_gain.h"

namespace {

std::atomic<HRESULT> pendingLockFailure{S_OK};

class SecondarySoundBuffer final : public ComObject<IDirectSoundBuffer> {
 public:
  SecondarySoundBuffer(DirectSoundDevice* device, DWORD flags, DWORD bytes, DWORD blockAlign, DWORD periodBytes)
      : ComObject(IID_IDirectSoundBuffer), device_(device), flags_(flags), size_(bytes), blockAlign_(blockAlign),
        periodBytes_(std::min(periodBytes, bytes - blockAlign)) {
    device_->AddRef();
  }

  ~SecondarySoundBuffer() override {
    CloseSdlPlayback(output_);
    device_->Release();
  }

  // Memory first, then the device that reads it.
  HRESULT Start(const WAVEFORMATEX& format) {
    ring_.reset(new (std::nothrow) BYTE[size_]());
    // Lock hands out this copy, so the device never reads bytes while the
    // caller is still writing them.
    shadow_.reset(new (std::nothrow) BYTE[size_]());
    if (ring_ == nullptr || shadow_ == nullptr) return DSERR_OUTOFMEMORY;
    output_ = OpenSdlPlayback(format.nChannels, static_cast<int>(format.nSamplesPerSec), &Render, this);
    return output_ != 0 ? S_OK : DSERR_NODRIVER;
  }

  HRESULT STDMETHODCALLTYPE GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    if (playCursor == nullptr && writeCursor == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    if (playCursor != nullptr) *playCursor = cursor_;
    // While playing, the device may take its next period from the play
    // cursor at any moment: only what lies beyond that is safe to write.
    const DWORD ahead = playing_ ? cursor_ + periodBytes_ : cursor_;
    if (writeCursor != nullptr) *writeCursor = ahead >= size_ ? ahead - size_ : ahead;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetStatus(DWORD* status) override {
    if (status == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    *status = (playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0) | (lost_ ? DSBSTATUS_BUFFERLOST : 0);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                                 DWORD flags) override {
    if (part1 == nullptr || bytes1 == nullptr || flags != 0 || offset >= size_ || bytes == 0 || bytes > size_) {
      return DSERR_INVALIDPARAM;
    }
    const DWORD first = std::min(bytes, size_ - offset);
    const DWORD second = bytes - first;
    if (second != 0 && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    if (locked_) return DSERR_INVALIDCALL;
    if (const HRESULT injected = pendingLockFailure.exchange(S_OK); FAILED(injected)) {
      if (injected == DSERR_BUFFERLOST) Lose();
      return injected;
    }
    if (lost_) return DSERR_BUFFERLOST;
    std::memcpy(shadow_.get() + offset, ring_.get() + offset, first);
    std::memcpy(shadow_.get(), ring_.get(), second);
    locked_ = true;
    lockOffset_ = offset;
    lockBytes1_ = first;
    lockBytes2_ = second;
    *part1 = shadow_.get() + offset;
    *bytes1 = first;
    if (part2 != nullptr) *part2 = second != 0 ? shadow_.get() : nullptr;
    if (bytes2 != nullptr) *bytes2 = second;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override {
    std::lock_guard lock(mutex_);
    if (!locked_) return DSERR_INVALIDCALL;
    if (part1 != shadow_.get() + lockOffset_ || bytes1 > lockBytes1_ || bytes2 > lockBytes2_ ||
        (bytes2 != 0 && part2 != shadow_.get())) {
      return DSERR_INVALIDPARAM;
    }
    std::memcpy(ring_.get() + lockOffset_, shadow_.get() + lockOffset_, bytes1);
    std::memcpy(ring_.get(), shadow_.get(), bytes2);
    locked_ = false;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0 || priority != 0 || flags != DSBPLAY_LOOPING) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    if (lost_) return DSERR_BUFFERLOST;
    playing_ = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Stop() override {
    std::lock_guard lock(mutex_);
    playing_ = false;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override {
    if (position >= size_) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    cursor_ = position - position % blockAlign_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetVolume(LONG level) override {
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
    if (level < DSBVOLUME_MIN || level > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    gain_ = GainOfLevel(level);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

  HRESULT STDMETHODCALLTYPE Restore() override {
    std::lock_guard lock(mutex_);
    lost_ = false;
    return S_OK;
  }

 private:
  void Lose() {
    lost_ = true;
    playing_ = false;
  }

  static void Render(void* context, BYTE* out, int bytes) {
    static_cast<SecondarySoundBuffer*>(context)->RenderLocked(out, static_cast<DWORD>(bytes));
  }

  void RenderLocked(BYTE* out, DWORD bytes) {
    std::lock_guard lock(mutex_);
    if (!playing_) {
      std::memset(out, 0, bytes);
      return;
    }
    for (DWORD done = 0; done < bytes;) {
      const DWORD chunk = std::min(bytes - done, size_ - cursor_);
      std::memcpy(out + done, ring_.get() + cursor_, chunk);
      cursor_ = cursor_ + chunk == size_ ? 0 : cursor_ + chunk;
      done += chunk;
    }
    ApplyGain(out, static_cast<int>(bytes), gain_);
  }

  DirectSoundDevice* const device_;
  const DWORD flags_;
  const DWORD size_;
  const DWORD blockAlign_;
  const DWORD periodBytes_;  // what the device takes at once
  std::unique_ptr<BYTE[]> ring_;
  std::unique_ptr<BYTE[]> shadow_;
  std::uint32_t output_ = 0;

  // Guards everything below; the device's thread renders under it.
  std::mutex mutex_;
  DWORD cursor_ = 0;
  bool playing_ = false;
  bool lost_ = false;
  double gain_ = 1.0;
  bool locked_ = false;
  DWORD lockOffset_ = 0;
  DWORD lockBytes1_ = 0;
  DWORD lockBytes2_ = 0;
};

}  // namespace

void DirectSoundFailNextLock(HRESULT error) { pendingLockFailure = error; }

HRESULT CreateSecondarySoundBuffer(DirectSoundDevice* device, const DSBUFFERDESC& description,
                                   IDirectSoundBuffer** out) {
  *out = nullptr;
  const WAVEFORMATEX* format = description.lpwfxFormat;
  if (format == nullptr || description.dwBufferBytes < DSBSIZE_MIN || description.dwBufferBytes > DSBSIZE_MAX) {
    return DSERR_INVALIDPARAM;
  }
  if (!IsPlayablePcm(*format)) return DSERR_BADFORMAT;
  // Whole frames only, so that the loop never splits one.
  if (description.dwBufferBytes % format->nBlockAlign != 0) return DSERR_INVALIDPARAM;
  const DWORD periodBytes = static_cast<DWORD>(SdlPeriodFrames(static_cast<int>(format->nSamplesPerSec))) *
                            format->nBlockAlign;
  auto* buffer = new (std::nothrow)
      SecondarySoundBuffer(device, description.dwFlags, description.dwBufferBytes, format->nBlockAlign, periodBytes);
  if (buffer == nullptr) return DSERR_OUTOFMEMORY;
  if (const HRESULT started = buffer->Start(*format); FAILED(started)) {
    buffer->Release();
    return started;
  }
  *out = buffer;
  return S_OK;
}
