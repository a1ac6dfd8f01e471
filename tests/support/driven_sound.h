// A host sound output whose clock the test drives. It pulls PCM through
// the player's callback only when the test asks, holding its own lock as a
// real output's thread does, and records every call made on it with the
// calling thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/morvavid.h"
#include "platform/com.h"

class DrivenSound final : public IMorvaVideoSound {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE Start() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause(BOOL pause) override;
  HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) override;
  HRESULT STDMETHODCALLTYPE SetVolume(int volume) override;

  void SetClock(LONGLONG time);
  // Pulls up to `frames` frames while started; returns what came, as bytes.
  std::vector<BYTE> Pull(int frames);
  // Open then fails with `result`.
  void FailOpen(bool fail, HRESULT result = E_FAIL);
  // Start then fails with E_FAIL and starts nothing.
  void FailStart(bool fail);
  std::vector<std::string> Calls();
  // The thread of each call in Calls().
  std::vector<std::thread::id> CallThreads();
  int Channels();
  LONG References() const { return references_.load(); }

 private:
  void Record(std::string call);

  std::atomic<LONG> references_{0};
  std::recursive_mutex lock_;
  IMorvaVideoSoundCB* callback_ = nullptr;
  int channels_ = 0;
  bool started_ = false;
  bool failOpen_ = false;
  bool failStart_ = false;
  HRESULT openFailure_ = E_FAIL;
  LONGLONG clock_ = 0;
  std::vector<std::string> calls_;
  std::vector<std::thread::id> callThreads_;
};
