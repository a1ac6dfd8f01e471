#include "driven_sound.h"

ULONG DrivenSound::AddRef() { return static_cast<ULONG>(++references_); }

// Tests own the object; the count only shows who holds it.
ULONG DrivenSound::Release() { return static_cast<ULONG>(--references_); }

void DrivenSound::Record(std::string call) {
  calls_.push_back(std::move(call));
  callThreads_.push_back(std::this_thread::get_id());
}

HRESULT DrivenSound::Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) {
  std::lock_guard guard(lock_);
  Record("Open " + std::to_string(channels) + " " + std::to_string(samplesPerSecond) + (callback ? " cb" : ""));
  if (failOpen_) return openFailure_;
  channels_ = channels;
  callback_ = callback;
  return S_OK;
}

HRESULT DrivenSound::Close() {
  std::lock_guard guard(lock_);
  Record("Close");
  callback_ = nullptr;
  started_ = false;
  return S_OK;
}

HRESULT DrivenSound::Start() {
  std::lock_guard guard(lock_);
  Record("Start");
  if (failStart_) return E_FAIL;
  started_ = true;
  return S_OK;
}

HRESULT DrivenSound::Stop() {
  std::lock_guard guard(lock_);
  Record("Stop");
  started_ = false;
  clock_ = 0;
  return S_OK;
}

HRESULT DrivenSound::Pause(BOOL pause) {
  std::lock_guard guard(lock_);
  Record(pause ? "Pause" : "Resume");
  started_ = !pause;
  return S_OK;
}

HRESULT DrivenSound::GetTime(LONGLONG* time) {
  std::lock_guard guard(lock_);
  *time = clock_;
  return S_OK;
}

HRESULT DrivenSound::SetVolume(int volume) {
  std::lock_guard guard(lock_);
  Record("Volume " + std::to_string(volume));
  return S_OK;
}

void DrivenSound::SetClock(LONGLONG time) {
  std::lock_guard guard(lock_);
  clock_ = time;
}

std::vector<BYTE> DrivenSound::Pull(int frames) {
  std::lock_guard guard(lock_);
  if (!started_ || callback_ == nullptr || channels_ <= 0) return {};
  std::vector<BYTE> buffer(static_cast<std::size_t>(frames * channels_ * 2));
  const int delivered = callback_->FillAudio(buffer.data(), frames);
  buffer.resize(static_cast<std::size_t>(delivered * channels_ * 2));
  return buffer;
}

void DrivenSound::FailOpen(bool fail, HRESULT result) {
  std::lock_guard guard(lock_);
  failOpen_ = fail;
  openFailure_ = result;
}

void DrivenSound::FailStart(bool fail) {
  std::lock_guard guard(lock_);
  failStart_ = fail;
}

std::vector<std::string> DrivenSound::Calls() {
  std::lock_guard guard(lock_);
  return calls_;
}

std::vector<std::thread::id> DrivenSound::CallThreads() {
  std::lock_guard guard(lock_);
  return callThreads_;
}

int DrivenSound::Channels() {
  std::lock_guard guard(lock_);
  return channels_;
}
