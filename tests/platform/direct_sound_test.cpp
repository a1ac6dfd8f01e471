#include "platform/direct_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/sound_gain.h"
#include "platform/test_hooks.h"
#include "support/disk_audio.h"

namespace {

using std::chrono::milliseconds;

constexpr WCHAR kClass[] = u"DirectSoundTestWindow";
constexpr DWORD kSecondaryFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;

WAVEFORMATEX Pcm16(WORD channels, DWORD rate) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  format.wBitsPerSample = 16;
  return format;
}

DSBUFFERDESC Describe(DWORD flags, DWORD bytes, WAVEFORMATEX* format) {
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = flags;
  description.dwBufferBytes = bytes;
  description.lpwfxFormat = format;
  return description;
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device_, nullptr), S_OK);
  }

  void TearDown() override {
    DirectSoundFailNextLock(S_OK);
    if (buffer_ != nullptr) buffer_->Release();
    if (device_ != nullptr) device_->Release();
    DestroyWindow(window_);
    UnregisterClassW(kClass, nullptr);
  }

  // A stereo 44.1 kHz secondary buffer of `bytes`.
  void CreateBuffer(DWORD bytes, DWORD flags = kSecondaryFlags) {
    WAVEFORMATEX format = Pcm16(2, 44100);
    const DSBUFFERDESC description = Describe(flags, bytes, &format);
    ASSERT_EQ(device_->CreateSoundBuffer(&description, &buffer_, nullptr), S_OK);
  }

  void Fill(const std::vector<std::int16_t>& samples) {
    void* part1 = nullptr;
    DWORD bytes1 = 0;
    const DWORD bytes = static_cast<DWORD>(samples.size() * 2);
    ASSERT_EQ(buffer_->Lock(0, bytes, &part1, &bytes1, nullptr, nullptr, 0), S_OK);
    std::memcpy(part1, samples.data(), bytes1);
    ASSERT_EQ(buffer_->Unlock(part1, bytes1, nullptr, 0), S_OK);
  }

  DWORD PlayCursor() {
    DWORD play = 0;
    EXPECT_EQ(buffer_->GetCurrentPosition(&play, nullptr), S_OK);
    return play;
  }

  DWORD Status() {
    DWORD status = 0;
    EXPECT_EQ(buffer_->GetStatus(&status), S_OK);
    return status;
  }

  DiskAudioCapture capture_;
  HWND window_ = nullptr;
  IDirectSound8* device_ = nullptr;
  IDirectSoundBuffer* buffer_ = nullptr;
};

TEST(DirectSoundCreateTest, FailsWithoutAnAudioDeviceOrWithBadArguments) {
  IDirectSound8* device = nullptr;
  EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  int outer = 0;
  EXPECT_EQ(DirectSoundCreate8(nullptr, &device, reinterpret_cast<IUnknown*>(&outer)), DSERR_NOAGGREGATION);
  EXPECT_EQ(DirectSoundCreate8(&IID_IUnknown, &device, nullptr), DSERR_NODRIVER) << "only the default device";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsPriorityAndPlayablePcm) {
  IDirectSoundBuffer* primary = nullptr;
  const DSBUFFERDESC description = Describe(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
  ASSERT_EQ(device_->CreateSoundBuffer(&description, &primary, nullptr), S_OK);
  const WAVEFORMATEX good = Pcm16(2, 44100);
  EXPECT_EQ(primary->SetFormat(&good), DSERR_PRIOLEVELNEEDED);
  int notAWindow = 0;
  EXPECT_EQ(device_->SetCooperativeLevel(reinterpret_cast<HWND>(&notAWindow), DSSCL_PRIORITY), DSERR_INVALIDPARAM);
  EXPECT_EQ(device_->SetCooperativeLevel(window_, 0), DSERR_INVALIDPARAM);
  ASSERT_EQ(device_->SetCooperativeLevel(window_, DSSCL_NORMAL), S_OK);
  EXPECT_EQ(primary->SetFormat(&good), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(device_->SetCooperativeLevel(window_, DSSCL_PRIORITY), S_OK);
  EXPECT_EQ(primary->SetFormat(&good), S_OK);

  WAVEFORMATEX eightBit = good;
  eightBit.wBitsPerSample = 8;
  eightBit.nBlockAlign = 2;
  eightBit.nAvgBytesPerSec = 88200;
  WAVEFORMATEX badAlign = good;
  badAlign.nBlockAlign = 3;
  WAVEFORMATEX noChannels = Pcm16(0, 44100);
  WAVEFORMATEX nineChannels = Pcm16(9, 44100);
  WAVEFORMATEX tooSlow = Pcm16(2, 50);
  WAVEFORMATEX notPcm = good;
  notPcm.wFormatTag = 0x50;
  for (const WAVEFORMATEX& bad : {eightBit, badAlign, noChannels, nineChannels, tooSlow, notPcm}) {
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
  }
  EXPECT_EQ(primary->SetFormat(nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL) << "the primary buffer only carries the format";
  primary->Release();

  WAVEFORMATEX format = good;
  const DSBUFFERDESC primaryWithBytes = Describe(DSBCAPS_PRIMARYBUFFER, 4000, nullptr);
  const DSBUFFERDESC primaryWithFormat = Describe(DSBCAPS_PRIMARYBUFFER, 0, &format);
  for (const DSBUFFERDESC& wrong : {primaryWithBytes, primaryWithFormat}) {
    EXPECT_EQ(device_->CreateSoundBuffer(&wrong, &primary, nullptr), DSERR_INVALIDPARAM);
  }
}

TEST_F(DirectSoundTest, SecondaryBufferNeedsAFormatAndWholeFrames) {
  WAVEFORMATEX format = Pcm16(2, 44100);
  WAVEFORMATEX bad = Pcm16(2, 44100);
  bad.nAvgBytesPerSec = 1;
  const struct {
    DSBUFFERDESC description;
    HRESULT result;
  } cases[] = {
      {Describe(kSecondaryFlags, 4000, nullptr), DSERR_INVALIDPARAM},
      {Describe(kSecondaryFlags, 0, &format), DSERR_INVALIDPARAM},
      {Describe(kSecondaryFlags, 4002, &format), DSERR_INVALIDPARAM},  // half a frame at the end
      {Describe(kSecondaryFlags, DSBSIZE_MAX + 1, &format), DSERR_INVALIDPARAM},
      {Describe(kSecondaryFlags, 4000, &bad), DSERR_BADFORMAT},
  };
  for (const auto& c : cases) {
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&c.description, &buffer, nullptr), c.result);
    EXPECT_EQ(buffer, nullptr);
  }
  DSBUFFERDESC wrongSize = Describe(kSecondaryFlags, 4000, &format);
  wrongSize.dwSize = 20;
  EXPECT_EQ(device_->CreateSoundBuffer(&wrongSize, &buffer_, nullptr), DSERR_INVALIDPARAM);
  const DSBUFFERDESC good = Describe(kSecondaryFlags, 4000, &format);
  int outer = 0;
  EXPECT_EQ(device_->CreateSoundBuffer(&good, &buffer_, reinterpret_cast<IUnknown*>(&outer)), DSERR_NOAGGREGATION);
  EXPECT_EQ(device_->CreateSoundBuffer(&good, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, LockHandsOutTwoPartsAcrossTheEndAndUnlockCommitsThem) {
  CreateBuffer(4000);
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  ASSERT_EQ(buffer_->Lock(3000, 2000, &part1, &bytes1, &part2, &bytes2, 0), S_OK);
  EXPECT_EQ(bytes1, 1000u);
  EXPECT_EQ(bytes2, 1000u);
  ASSERT_NE(part2, nullptr);
  void* again = nullptr;
  DWORD againBytes = 0;
  EXPECT_EQ(buffer_->Lock(0, 4, &again, &againBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL) << "one lock at a time";
  EXPECT_EQ(buffer_->Unlock(part2, bytes1, part2, bytes2), DSERR_INVALIDPARAM) << "not the locked parts";
  std::memset(part1, 0x11, bytes1);
  std::memset(part2, 0x22, bytes2);
  ASSERT_EQ(buffer_->Unlock(part1, bytes1, part2, bytes2), S_OK);
  EXPECT_EQ(buffer_->Unlock(part1, bytes1, part2, bytes2), DSERR_INVALIDCALL) << "nothing locked";

  ASSERT_EQ(buffer_->Lock(0, 4000, &part1, &bytes1, &part2, &bytes2, 0), S_OK);
  EXPECT_EQ(bytes1, 4000u);
  EXPECT_EQ(bytes2, 0u);
  EXPECT_EQ(part2, nullptr);
  const auto* bytes = static_cast<const BYTE*>(part1);
  EXPECT_EQ(bytes[0], 0x22);
  EXPECT_EQ(bytes[999], 0x22);
  EXPECT_EQ(bytes[1000], 0x00);
  EXPECT_EQ(bytes[2999], 0x00);
  EXPECT_EQ(bytes[3000], 0x11);
  EXPECT_EQ(bytes[3999], 0x11);
  ASSERT_EQ(buffer_->Unlock(part1, 0, nullptr, 0), S_OK);

  const struct {
    DWORD offset, bytes, flags;
  } refused[] = {{4000, 4, 0}, {0, 0, 0}, {0, 4004, 0}, {0, 4, 0x2}};
  for (const auto& c : refused) {
    EXPECT_EQ(buffer_->Lock(c.offset, c.bytes, &part1, &bytes1, &part2, &bytes2, c.flags), DSERR_INVALIDPARAM);
  }
  EXPECT_EQ(buffer_->Lock(3000, 2000, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM)
      << "a wrapping lock needs the second part";
}

// The device takes the ring over and over from the play cursor, which
// advances with it and holds while stopped.
TEST_F(DirectSoundTest, PlayLoopsTheBufferAndTheCursorFollowsTheDevice) {
  constexpr DWORD kBytes = 17640;  // 100 ms
  CreateBuffer(kBytes);
  std::vector<std::int16_t> ring(kBytes / 2);
  std::iota(ring.begin(), ring.end(), std::int16_t{1});
  Fill(ring);
  EXPECT_EQ(Status(), 0u);
  EXPECT_EQ(buffer_->Play(0, 0, 0), DSERR_INVALIDPARAM) << "looping only";
  ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), S_OK);
  EXPECT_EQ(Status(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  std::this_thread::sleep_for(milliseconds(350));
  ASSERT_EQ(buffer_->Stop(), S_OK);
  EXPECT_EQ(Status(), 0u);
  const DWORD stoppedAt = PlayCursor();
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(PlayCursor(), stoppedAt);
  buffer_->Release();
  buffer_ = nullptr;

  std::vector<std::int16_t> received = capture_.Samples();
  std::size_t first = 0;
  while (first < received.size() && received[first] == 0) ++first;
  std::size_t played = 0;
  while (first + played < received.size() && received[first + played] != 0) ++played;
  EXPECT_GT(played, ring.size()) << "the buffer was not played round";
  for (std::size_t at = 0; at < played; ++at) {
    ASSERT_EQ(received[first + at], ring[at % ring.size()]) << "sample " << at;
  }
  EXPECT_EQ(played * 2 % kBytes, stoppedAt);
}

TEST_F(DirectSoundTest, PositionIsSetToWholeFramesWithinTheBuffer) {
  CreateBuffer(4000);
  EXPECT_EQ(buffer_->SetCurrentPosition(1002), S_OK);
  DWORD play = 0;
  DWORD write = 0;
  ASSERT_EQ(buffer_->GetCurrentPosition(&play, &write), S_OK);
  EXPECT_EQ(play, 1000u);
  EXPECT_EQ(write, 1000u) << "a stopped buffer may be written from its play cursor on";
  // Playing, the device may take its next period (441 frames at 44.1 kHz)
  // at any moment.
  ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), S_OK);
  ASSERT_EQ(buffer_->GetCurrentPosition(&play, &write), S_OK);
  ASSERT_EQ(buffer_->Stop(), S_OK);
  EXPECT_EQ(write, (play + 441 * 4) % 4000);
  EXPECT_EQ(buffer_->SetCurrentPosition(4000), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->GetCurrentPosition(nullptr, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->GetStatus(nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->SetFormat(nullptr), DSERR_INVALIDCALL);
}

TEST_F(DirectSoundTest, VolumeAttenuatesWhatTheDeviceReceives) {
  CreateBuffer(8820);
  Fill(std::vector<std::int16_t>(4410, 16000));
  EXPECT_EQ(buffer_->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->SetVolume(-10001), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer_->SetVolume(-2000), S_OK);
  ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), S_OK);
  std::this_thread::sleep_for(milliseconds(150));
  buffer_->Release();
  buffer_ = nullptr;

  std::size_t sound = 0;
  for (const std::int16_t sample : capture_.Samples()) {
    if (sample == 0) continue;
    ++sound;
    ASSERT_EQ(sample, 1600) << "-20 dB is a tenth";
  }
  EXPECT_GT(sound, 0u);

  IDirectSoundBuffer* fixedVolume = nullptr;
  WAVEFORMATEX format = Pcm16(2, 44100);
  const DSBUFFERDESC description = Describe(DSBCAPS_GETCURRENTPOSITION2, 4000, &format);
  ASSERT_EQ(device_->CreateSoundBuffer(&description, &fixedVolume, nullptr), S_OK);
  EXPECT_EQ(fixedVolume->SetVolume(0), DSERR_CONTROLUNAVAIL);
  fixedVolume->Release();
}

TEST(SoundGainTest, ScalesSamplesRoundingToNearest) {
  EXPECT_DOUBLE_EQ(GainOfLevel(0), 1.0);
  EXPECT_NEAR(GainOfLevel(-2000), 0.1, 1e-12);
  EXPECT_NEAR(GainOfLevel(-600), 0.501187, 1e-6);
  std::int16_t samples[] = {1000, -1000, 3, -3, 32767, -32768};
  ApplyGain(reinterpret_cast<BYTE*>(samples), sizeof samples, 0.5);
  const std::int16_t halved[] = {500, -500, 2, -2, 16384, -16384};  // halves round to even
  for (std::size_t at = 0; at < std::size(samples); ++at) EXPECT_EQ(samples[at], halved[at]) << at;
  ApplyGain(reinterpret_cast<BYTE*>(samples), sizeof samples, 1.0);
  EXPECT_EQ(samples[0], 500);
}

TEST_F(DirectSoundTest, LostBufferRefusesLockAndPlayUntilRestored) {
  CreateBuffer(4000);
  void* part1 = nullptr;
  DWORD bytes1 = 0;
  ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), S_OK);

  DirectSoundFailNextLock(DSERR_BUFFERLOST);
  EXPECT_EQ(buffer_->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(Status(), DSBSTATUS_BUFFERLOST) << "a lost buffer has stopped";
  EXPECT_EQ(buffer_->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DSERR_BUFFERLOST);
  ASSERT_EQ(buffer_->Restore(), S_OK);
  EXPECT_EQ(Status(), 0u);
  ASSERT_EQ(buffer_->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(buffer_->Unlock(part1, bytes1, nullptr, 0), S_OK);

  DirectSoundFailNextLock(E_FAIL);
  EXPECT_EQ(buffer_->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), E_FAIL);
  EXPECT_EQ(Status(), 0u) << "an ordinary failure loses nothing";
  ASSERT_EQ(buffer_->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), S_OK) << "only the next lock fails";
  ASSERT_EQ(buffer_->Unlock(part1, bytes1, nullptr, 0), S_OK);
}

}  // namespace
