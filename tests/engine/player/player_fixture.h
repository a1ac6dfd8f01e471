// The player through the library object, over a scripted demultiplexer and
// fake decoder components, with a sound output whose clock the test drives.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/com_references.h"
#include "engine/base/x_unknown.h"
#include "engine/morvavid_main.h"
#include "fake_components.h"
#include "fake_demuxer.h"
#include "media_types.h"
#include "platform/test_hooks.h"
#include "support/driven_sound.h"
#include "support/host_file_reader.h"
#include "support/wait_for.h"

inline constexpr LONGLONG kFrameTime = 400000;  // 25 frames per second
inline constexpr int kWidth = 32;
inline constexpr int kHeight = 16;

inline ScriptedPacket VideoPacket(LONGLONG entry, BYTE value, int last = 0) {
  return {0, entry, entry * kFrameTime, (entry + 1) * kFrameTime, {value, 0x55}, last};
}

// Waits until `count` reaches `expected`, then long enough for any further
// rise to show; true when it stays there.
inline bool SettlesAt(const std::function<int()>& count, int expected) {
  if (!WaitFor([&] { return count() >= expected; })) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return count() == expected;
}

// Starts `send`, which sends the worker a command, on a thread of its own
// and returns that thread once the command waits for the worker's reply.
inline std::thread SendFromAnotherThread(const std::function<void()>& send) {
  const int blocked = PlatformBlockedUntimedWaits();
  std::thread sender(send);
  EXPECT_TRUE(WaitFor([blocked] { return PlatformBlockedUntimedWaits() > blocked; })) << "no reply awaited";
  return sender;
}

inline int CountDecodes(char kind) {
  int count = 0;
  for (const std::string& entry : FakeDecodeOrder()) count += entry[0] == kind ? 1 : 0;
  return count;
}

// With one stream the worker reads the next packet only after it queued
// the frame of the last one, so once `reads` reads were made every packet
// read before the last of them is in the queue (a fake decoder logs its
// packet before the frame is queued).
inline bool ReadsReach(int reads) {
  return WaitFor([reads] { return DemuxerReads() >= reads; });
}

// The fake decoders of `kind` ('V' or 'A') stop after `count` packets.
inline bool DecodingStopsAt(char kind, int count) {
  return SettlesAt([kind] { return CountDecodes(kind); }, count);
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    InstallFakeTable();
    liveAtStart_ = XBaseObject::LiveObjectCount();
  }
  void TearDown() override {
    SafeRelease(&object_);
    for (AM_MEDIA_TYPE& type : script_.types) MediaTypeFree(&type);
    EXPECT_EQ(XBaseObject::LiveObjectCount(), liveAtStart_);
    EXPECT_EQ(sound_.References(), 0);
    EXPECT_EQ(reader_.References(), 0);
    RemoveFakeTable();
  }

  // A video stream (and an audio stream when `audio`) with `frames` pictures.
  void ScriptMovie(int frames, bool audio) {
    script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
    script_.info = {kWidth, kHeight, 25, 1, 0, 0, frames * kFrameTime, frames};
    if (audio) {
      script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
      script_.info.audioSamplesPerSecond = 44100;
      script_.info.audioChannels = 2;
    }
    for (int i = 0; i < frames; ++i) {
      script_.packets.push_back(VideoPacket(i, static_cast<BYTE>(i + 1), i == frames - 1));
      if (audio) script_.packets.push_back({1, i, i * kFrameTime, (i + 1) * kFrameTime, {1}, i == frames - 1});
    }
  }

  // Frees the script's types and starts a new, empty script.
  void ClearScript() {
    for (AM_MEDIA_TYPE& type : script_.types) MediaTypeFree(&type);
    script_ = DemuxerScript{};
  }

  HRESULT Create() { return CreateMorvavidMain(MORVA_VIDEO2_VERSION, &object_, &reader_, &sound_); }

  HRESULT OpenScript(BOOL async = FALSE) {
    SetDemuxerScript(script_);
    if (object_ == nullptr && FAILED(Create())) return E_FAIL;
    return object_->Open(u"movie.avi", async);
  }

  LONG Status() {
    LONG status = 99;
    object_->GetStatus(&status);
    return status;
  }

  // Waits until the frame at `start` is due, checks that it is due exactly
  // from `start` on, and takes it.
  FrameRequest TakeFrameAt(LONGLONG start, std::vector<BYTE>* pixels) {
    pixels->assign(kWidth * kHeight * 4, 0);
    FrameRequest request{pixels->data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
    sound_.SetClock(start);
    EXPECT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; })) << start;
    sound_.SetClock(start - 1);
    EXPECT_FALSE(object_->IsNextFrame()) << start;
    sound_.SetClock(start);
    EXPECT_TRUE(object_->IsNextFrame()) << start;
    EXPECT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    return request;
  }

  DemuxerScript script_;
  DrivenSound sound_;
  HostFileReader reader_;
  IMorvaVideo2* object_ = nullptr;
  LONG liveAtStart_ = 0;
};
