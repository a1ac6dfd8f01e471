#include "engine/sound/morva_video_sound_ds.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "engine/base/com_references.h"
#include "engine/sound/sound_outputs.h"
#include "engine/sound/sound_volume.h"
#include "platform/module.h"
#include "platform/mul_div.h"

namespace {

constexpr WCHAR kWindowClass[] = TEXT("CMorvaVideoSound_DS");
constexpr DWORD kSecondaryFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
constexpr int kBufferMs = 200;
constexpr int kStartThresholdMs = 20;
constexpr DWORD kTurnWaitMs = 2;
constexpr LONGLONG kUnitsPerSecond = 10000000;

}  // namespace

IMorvaVideoSound* CreateMorvaVideoSound_DS() { return new (std::nothrow) CMorvaVideoSound_DS(); }

CMorvaVideoSound_DS::CMorvaVideoSound_DS() = default;

CMorvaVideoSound_DS::~CMorvaVideoSound_DS() { Close(); }

HRESULT CMorvaVideoSound_DS::Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) {
  Close();
  const HRESULT created = CreateOutput(channels, samplesPerSecond);
  if (FAILED(created)) {
    Close();
    return created;
  }
  {
    XAutoLock lock(&lock_);
    channels_ = channels;
    samplesPerSecond_ = samplesPerSecond;
    callback_ = callback;
    std::memset(staging_, 0, sizeof staging_);
    stagingFill_ = 0;
  }
  feeder_.Resume();
  return S_OK;
}

HRESULT CMorvaVideoSound_DS::CreateOutput(int channels, int samplesPerSecond) {
  instance_ = GetModuleHandleW(nullptr);
  if (instance_ == nullptr) return E_FAIL;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kWindowClass;
  // Another output may have registered it already.
  RegisterClassW(&windowClass);

  // The feeder writes whole units of whole frames into a buffer that holds
  // at least one unit; anything else is left to the silent output.
  const LONGLONG bytesPerSecond = static_cast<LONGLONG>(channels) * samplesPerSecond * 2;
  if (channels < 1 || samplesPerSecond < 1 || bytesPerSecond > INT_MAX) return E_FAIL;
  const int frameBytes = channels * 2;
  bufferBytes_ = MulDiv(static_cast<int>(bytesPerSecond), kBufferMs, 1000);
  startThreshold_ = MulDiv(static_cast<int>(bytesPerSecond), kStartThresholdMs, 1000);
  if (bufferBytes_ < kUnitBytes || kUnitBytes % frameBytes != 0) return E_FAIL;

  window_ = CreateWindowExW(0, kWindowClass, TEXT(""), 0, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  if (window_ == nullptr) return E_FAIL;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(samplesPerSecond);
  format.nAvgBytesPerSec = static_cast<DWORD>(bytesPerSecond);
  format.nBlockAlign = static_cast<WORD>(frameBytes);
  format.wBitsPerSample = 16;
  const HRESULT opened = OpenDevice(format);
  if (FAILED(opened)) return opened;
  return feeder_.Create(&ThreadEntry, this) ? S_OK : E_FAIL;
}

HRESULT CMorvaVideoSound_DS::OpenDevice(const WAVEFORMATEX& format) {
  HRESULT result = DirectSoundCreate8(nullptr, &device_, nullptr);
  if (FAILED(result)) return result;
  result = device_->SetCooperativeLevel(window_, DSSCL_PRIORITY);
  if (FAILED(result)) return result;

  DSBUFFERDESC primary{};
  primary.dwSize = sizeof primary;
  primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
  result = device_->CreateSoundBuffer(&primary, &primary_, nullptr);
  if (FAILED(result)) return result;
  result = primary_->SetFormat(&format);
  if (FAILED(result)) return result;

  WAVEFORMATEX secondaryFormat = format;
  DSBUFFERDESC secondary{};
  secondary.dwSize = sizeof secondary;
  secondary.dwFlags = kSecondaryFlags;
  secondary.dwBufferBytes = static_cast<DWORD>(bufferBytes_);
  secondary.lpwfxFormat = &secondaryFormat;
  return device_->CreateSoundBuffer(&secondary, &secondary_, nullptr);
}

HRESULT CMorvaVideoSound_DS::Close() {
  feeder_.End();
  SafeRelease(&secondary_);
  SafeRelease(&primary_);
  SafeRelease(&device_);
  if (window_ != nullptr) {
    DestroyWindow(window_);
    window_ = nullptr;
    // Fails harmlessly while another output's window still uses the class.
    UnregisterClassW(kWindowClass, instance_);
  }
  XAutoLock lock(&lock_);
  channels_ = 0;
  samplesPerSecond_ = 0;
  ClearQueue();
  playing_ = FALSE;
  return S_OK;
}

HRESULT CMorvaVideoSound_DS::Start() {
  XAutoLock lock(&lock_);
  playing_ = TRUE;
  return S_OK;
}

HRESULT CMorvaVideoSound_DS::Stop() {
  XAutoLock lock(&lock_);
  playing_ = FALSE;
  if (secondary_ != nullptr) {
    secondary_->Stop();
    secondary_->SetCurrentPosition(0);
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    if (SUCCEEDED(secondary_->Lock(0, static_cast<DWORD>(bufferBytes_), &part1, &bytes1, &part2, &bytes2, 0))) {
      std::memset(part1, 0, bytes1);
      if (bytes2 != 0) std::memset(part2, 0, bytes2);
      secondary_->Unlock(part1, bytes1, part2, bytes2);
    }
  }
  ClearQueue();
  return S_OK;
}

void CMorvaVideoSound_DS::ClearQueue() {
  writeOffset_ = 0;
  lastPlayCursor_ = 0;
  queuedBytes_ = 0;
  silentBytes_ = 0;
  framesQueued_ = 0;
  framesWritten_ = 0;
  clock_ = 0;
  std::memset(staging_, 0, sizeof staging_);
  stagingFill_ = 0;
}

HRESULT CMorvaVideoSound_DS::Pause(BOOL pause) {
  XAutoLock lock(&lock_);
  if (pause) {
    playing_ = FALSE;
    if (secondary_ != nullptr) secondary_->Stop();
  } else {
    // The feeder starts the buffer again once enough is queued.
    playing_ = TRUE;
  }
  return S_OK;
}

HRESULT CMorvaVideoSound_DS::GetTime(LONGLONG* time) {
  if (time == nullptr) return E_POINTER;
  XAutoLock lock(&lock_);
  *time = clock_;
  return S_OK;
}

HRESULT CMorvaVideoSound_DS::SetVolume(int volume) {
  if (secondary_ == nullptr) return E_POINTER;
  return secondary_->SetVolume(SoundVolumeToLevel(volume));
}

unsigned CMorvaVideoSound_DS::ThreadEntry(void* self) { return static_cast<CMorvaVideoSound_DS*>(self)->ThreadLoop(); }

unsigned CMorvaVideoSound_DS::ThreadLoop() {
  while (feeder_.Running()) {
    {
      XAutoLock lock(&lock_);
      if (playing_) FillBuffer();
    }
    feeder_.Wait(kTurnWaitMs);
  }
  return 0;
}

HRESULT CMorvaVideoSound_DS::FillBuffer() {
  const int frameBytes = channels_ * 2;
  TrackPlayback();
  const DWORD room = static_cast<DWORD>(bufferBytes_ - queuedBytes_);
  // Silence ahead of the sound is no sound played: the clock holds through
  // an underrun at the end of what was delivered.
  framesQueued_ = (queuedBytes_ - silentBytes_) / frameBytes;
  clock_ = std::max<LONGLONG>(0, (framesWritten_ - framesQueued_) * kUnitsPerSecond / samplesPerSecond_);

  if (callback_ != nullptr) {
    if (stagingFill_ < kUnitBytes) {
      const int asked = (kUnitBytes - stagingFill_) / frameBytes;
      // A count outside what was asked must not move the fill past the block.
      const int delivered = std::clamp(callback_->FillAudio(staging_ + stagingFill_, asked), 0, asked);
      stagingFill_ += delivered * frameBytes;
    }
    if (stagingFill_ == kUnitBytes && room >= static_cast<DWORD>(kUnitBytes)) {
      if (const HRESULT written = WriteStagedUnit(); FAILED(written)) return written;
    }
  }

  DWORD status = 0;
  if (SUCCEEDED(secondary_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) == 0 &&
      framesQueued_ * frameBytes >= startThreshold_) {
    secondary_->Play(0, 0, DSBPLAY_LOOPING);
  }
  return S_OK;
}

// The queue shrinks by what the device played since the last turn, and
// what it played is overwritten with silence, so that a device that runs
// past the sound plays silence rather than the buffer's old contents. Once
// it has played everything written, writing resumes at the write cursor,
// behind silence, instead of where the device passed long ago.
void CMorvaVideoSound_DS::TrackPlayback() {
  DWORD play = 0;
  DWORD write = 0;
  if (FAILED(secondary_->GetCurrentPosition(&play, &write))) return;
  const DWORD bufferBytes = static_cast<DWORD>(bufferBytes_);
  const DWORD played = play >= lastPlayCursor_ ? play - lastPlayCursor_ : bufferBytes - lastPlayCursor_ + play;
  if (played == 0) return;
  WriteSilence(lastPlayCursor_, played);
  lastPlayCursor_ = play;
  if (static_cast<int>(played) < queuedBytes_) {
    queuedBytes_ -= static_cast<int>(played);
    silentBytes_ = std::max(0, silentBytes_ - static_cast<int>(played));
    return;
  }
  const DWORD frameBytes = static_cast<DWORD>(channels_ * 2);
  writeOffset_ = write - write % frameBytes;
  queuedBytes_ = static_cast<int>(writeOffset_ >= play ? writeOffset_ - play : bufferBytes - play + writeOffset_);
  silentBytes_ = queuedBytes_;
}

void CMorvaVideoSound_DS::WriteSilence(DWORD offset, DWORD bytes) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  // A failed lock leaves the played sound; the next write restores a lost buffer.
  if (FAILED(secondary_->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0))) return;
  std::memset(part1, 0, bytes1);
  if (bytes2 != 0) std::memset(part2, 0, bytes2);
  secondary_->Unlock(part1, bytes1, part2, bytes2);
}

HRESULT CMorvaVideoSound_DS::WriteStagedUnit() {
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  auto lockUnit = [&] { return secondary_->Lock(writeOffset_, kUnitBytes, &part1, &bytes1, &part2, &bytes2, 0); };
  HRESULT locked = lockUnit();
  if (locked == DSERR_BUFFERLOST) {
    secondary_->Restore();
    locked = lockUnit();
  }
  if (FAILED(locked)) return locked;
  std::memcpy(part1, staging_, bytes1);
  if (bytes2 != 0) std::memcpy(part2, staging_ + bytes1, bytes2);
  secondary_->Unlock(part1, bytes1, part2, bytes2);

  writeOffset_ += kUnitBytes;
  if (writeOffset_ >= static_cast<DWORD>(bufferBytes_)) writeOffset_ -= static_cast<DWORD>(bufferBytes_);
  queuedBytes_ += kUnitBytes;
  framesWritten_ += kUnitBytes / (channels_ * 2);
  stagingFill_ = 0;
  return S_OK;
}
