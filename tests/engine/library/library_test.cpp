// The library as a host sees it: libmorvavid.so loaded with dlopen, the
// shared ffmpeg-made fixtures, and a sound output whose clock the test drives.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "library_host.h"
#include "support/driven_sound.h"
#include "support/host_file_reader.h"
#include "support/wait_for.h"

namespace {

constexpr LONGLONG kFrameTime = 400000;  // the movies run at 25 frames per second
constexpr int kWidth = 64;  // the fixtures' pictures, 25 of them
constexpr int kHeight = 48;

LONGLONG StartOf(LONGLONG entry) { return entry * kFrameTime & ~static_cast<LONGLONG>(255); }

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(host_.Factory(), nullptr); }
  void TearDown() override {
    if (object_ != nullptr) object_->Release();
    EXPECT_EQ(sound_.References(), 0);
    EXPECT_EQ(reader_.References(), 0);
  }

  void Create(IMorvaVideoFileReader* reader, IMorvaVideoSound* sound) {
    ASSERT_EQ(host_.Factory()(MORVA_VIDEO2_VERSION, &object_, reader, sound), S_OK);
  }
  HRESULT Open(const std::string& movie, BOOL async = FALSE) {
    const std::u16string path = Wide(MoviePath(movie));
    return object_->Open(path.c_str(), async);
  }
  LONG Status() {
    LONG status = 99;
    object_->GetStatus(&status);
    return status;
  }
  void PullAudioTo(LONGLONG clock) {
    while (pulledTime_ < clock) {
      const std::vector<BYTE> pcm = sound_.Pull(441);
      if (pcm.empty()) return;
      pulledTime_ += static_cast<LONGLONG>(pcm.size() / 4) * 10000000 / 44100;
    }
  }

  // The next frame after `entry`: the clock is set to each later entry's
  // start in turn until a frame is due there; it must not be due a unit
  // earlier. False when none comes.
  bool TakeNextFrame(LONGLONG* entry, FrameRequest* request) {
    for (LONGLONG candidate = *entry + 1; candidate <= *entry + 3; ++candidate) {
      const LONGLONG start = StartOf(candidate);
      sound_.SetClock(start);
      // Once every stream has ended, a frame not due now never will be.
      WaitFor([&] {
        PullAudioTo(start);
        return object_->IsNextFrame() != FALSE || Status() == MORVA_STATUS_ENDED;
      }, 1500);
      if (object_->IsNextFrame() == FALSE) continue;
      sound_.SetClock(start - 1);
      EXPECT_FALSE(object_->IsNextFrame()) << candidate;
      sound_.SetClock(start);
      EXPECT_EQ(object_->GetFrame(request, FALSE), S_OK);
      *entry = candidate;
      return true;
    }
    return false;
  }

  LibraryHost host_;
  DrivenSound sound_;
  HostFileReader reader_;
  IMorvaVideo2* object_ = nullptr;
  LONGLONG pulledTime_ = 0;
};

TEST_F(LibraryTest, TheFactoryServesOnlyItsVersionsAndNeedsAnOutPointer) {
  IMorvaVideo2* object = nullptr;
  EXPECT_EQ(host_.Factory()(0x020104FF, &object, nullptr, nullptr), MORVA_E_UNSUPPORTED_VERSION);
  EXPECT_EQ(host_.Factory()(0x02010600, &object, nullptr, nullptr), MORVA_E_UNSUPPORTED_VERSION);
  EXPECT_EQ(host_.Factory()(0x02010500, nullptr, nullptr, nullptr), E_POINTER);
  for (DWORD version : {0x02010500u, 0x020105FFu}) {
    ASSERT_EQ(host_.Factory()(version, &object, nullptr, nullptr), S_OK);
    EXPECT_EQ(object->GetVersion(), 0x02010513u);
    object->Release();
  }
}

TEST_F(LibraryTest, EachMovieKindOpensToItsStatusAndVideoInformation) {
  struct Case {
    const char* movie;
    HRESULT result;
    LONG status;
    int width;
    DWORD channels;
  };
  const Case cases[] = {
      {"mpeg1_mp2", S_OK, MORVA_STATUS_STOPPED, kWidth, 2},
      {"vp8_mp2", S_OK, MORVA_STATUS_STOPPED, kWidth, 2},
      {"audio_only", S_OK, MORVA_STATUS_STOPPED, 0, 2},
      {"video_only", S_OK, MORVA_STATUS_STOPPED, kWidth, 0},
      {"mpeg1_mp3", E_FAIL, MORVA_STATUS_ERROR, 0, 0},
      {"missing", MORVA_E_OPEN_FAILED, MORVA_STATUS_ERROR, 0, 0},
  };
  Create(nullptr, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.movie), c.result) << c.movie;
    EXPECT_EQ(Status(), c.status) << c.movie;
    VideoInfo info{};
    const HRESULT described = object_->GetVideoInfo(&info);
    if (c.result != S_OK) {
      EXPECT_EQ(described, E_FAIL) << c.movie;
      continue;
    }
    EXPECT_EQ(described, S_OK) << c.movie;
    EXPECT_EQ(info.width, c.width) << c.movie;
    EXPECT_EQ(info.height, c.width != 0 ? kHeight : 0) << c.movie;
    EXPECT_EQ(info.audioChannels, c.channels) << c.movie;
    EXPECT_EQ(info.audioSamplesPerSecond, c.channels != 0 ? 44100u : 0u) << c.movie;
    if (c.width != 0) {
      EXPECT_EQ(info.rate / info.scale, 25u) << c.movie;
      EXPECT_EQ(info.frameCount, 25) << c.movie;
    }
  }
}

// Every picture comes once, in order, with its entry's time and number
// (the MPEG-1 decoder's last one too), and is ffmpeg's picture in the
// converter's RGB.
TEST_F(LibraryTest, PlayingToTheEndDeliversEveryPictureAsFfmpegDecodesIt) {
  for (const char* name : {"mpeg1_mp2", "vp8_mp2"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> reference = ReferencePictures(name);
    const std::size_t pictureBytes = kWidth * kHeight * 3 / 2;
    ASSERT_EQ(reference.size() % pictureBytes, 0u);
    Create(&reader_, &sound_);
    ASSERT_EQ(Open(name), S_OK);
    ASSERT_EQ(object_->Play(), S_OK);
    std::vector<BYTE> pixels(kWidth * kHeight * 4);
    FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
    LONGLONG entry = -1;
    std::size_t delivered = 0;
    while (TakeNextFrame(&entry, &request)) {
      EXPECT_EQ(request.frameNumber, entry);
      EXPECT_EQ(request.time, StartOf(entry));
      ASSERT_LT(delivered, reference.size() / pictureBytes);
      EXPECT_EQ(pixels, ReferenceRgb(reference.data() + delivered * pictureBytes, kWidth, kHeight))
          << "picture " << delivered;
      ++delivered;
    }
    EXPECT_EQ(delivered, reference.size() / pictureBytes);
    EXPECT_TRUE(WaitFor([&] {
      PullAudioTo(pulledTime_ + 1000000);
      return Status() == MORVA_STATUS_ENDED;
    }));
    EXPECT_GT(reader_.Reads(), 0);
    EXPECT_EQ(reader_.Queries(), 0);
    object_->Release();
    object_ = nullptr;
    pulledTime_ = 0;
  }
}

TEST_F(LibraryTest, SeeksByTimeAndByFrameLandOnTheirFrames) {
  struct Case {
    LONGLONG position;
    LONG mode;
    LONGLONG seekBase;
  };
  const Case cases[] = {{4000000, MORVA_SEEK_TIME, 4000000}, {15, MORVA_SEEK_FRAME, 6000000},
                        {1000, MORVA_SEEK_FRAME, 24 * kFrameTime}};
  Create(nullptr, &sound_);
  ASSERT_EQ(Open("video_only"), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(object_->Seek(c.position, c.mode), S_OK);
    std::vector<BYTE> pixels(kWidth * kHeight * 4);
    FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
    sound_.SetClock(0);
    ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; })) << c.position;
    ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    // The first picture after the seek is timed from the seek point on.
    EXPECT_GE(request.time, c.seekBase) << c.position;
    EXPECT_LT(request.time, c.seekBase + 256) << c.position;
    EXPECT_LE(request.frameNumber * kFrameTime, c.seekBase) << c.position;
    EXPECT_GT((request.frameNumber + 1) * kFrameTime, c.seekBase) << c.position;
  }
}

// A seek into a group skips the B pictures before its frame; the picture it
// lands on is still the one playing straight through shows for that frame,
// on a key frame too (the decoder drops the picture it held from before).
TEST_F(LibraryTest, ASeekIntoAGroupOfBPicturesLandsOnThePictureStraightPlayShows) {
  Create(nullptr, &sound_);
  ASSERT_EQ(Open("mpeg1_bframes"), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
  std::map<LONGLONG, std::vector<BYTE>> straight;  // by frame number
  for (LONGLONG entry = -1; TakeNextFrame(&entry, &request);) straight[request.frameNumber] = pixels;
  ASSERT_EQ(straight.size(), 25u);

  for (const LONGLONG frame : {5, 8, 10, 11, 16, 20, 21, 0, 24}) {
    ASSERT_EQ(object_->Seek(frame, MORVA_SEEK_FRAME), S_OK);
    sound_.SetClock(0);
    ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; })) << frame;
    ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    EXPECT_EQ(request.frameNumber, frame);
    ASSERT_EQ(straight.count(frame), 1u) << frame;
    EXPECT_EQ(pixels, straight[frame]) << "frame " << frame;
  }
}

TEST_F(LibraryTest, PauseHoldsTheSilentOutputsClock) {
  Create(nullptr, nullptr);
  ASSERT_EQ(Open("video_only"), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
  ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; }));
  ASSERT_EQ(object_->Pause(TRUE), S_OK);
  while (object_->IsNextFrame()) ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
  const LONGLONG pausedAt = request.frameNumber;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(object_->IsNextFrame());
  EXPECT_EQ(Status(), MORVA_STATUS_PAUSED);
  ASSERT_EQ(object_->Pause(FALSE), S_OK);
  ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; }));
  ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
  EXPECT_EQ(request.frameNumber, pausedAt + 1);
}

TEST_F(LibraryTest, TheHostsReaderAndSoundOutputAreUsedAndHeld) {
  Create(&reader_, &sound_);
  EXPECT_EQ(reader_.References(), 1);
  EXPECT_EQ(sound_.References(), 1);
  ASSERT_EQ(Open("mpeg1_mp2"), S_OK);
  EXPECT_GT(reader_.Reads(), 0);
  EXPECT_GE(reader_.References(), 1);
  EXPECT_EQ(sound_.Calls().front(), "Open 2 44100 cb");
  ASSERT_EQ(object_->Close(), S_OK);
  EXPECT_EQ(reader_.References(), 1);
  EXPECT_EQ(sound_.References(), 1);
}

TEST_F(LibraryTest, AHostSoundOutputThatFailsToOpenIsReplacedByTheSilentOne) {
  sound_.FailOpen(true);
  Create(nullptr, &sound_);
  EXPECT_EQ(Open("mpeg1_mp2"), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
  EXPECT_EQ(sound_.References(), 1);
}

TEST_F(LibraryTest, PostedOpensReportThroughTheStatus) {
  Create(nullptr, nullptr);
  ASSERT_EQ(Open("video_only", TRUE), S_OK);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_STOPPED; }));
  ASSERT_EQ(Open("missing", TRUE), S_OK);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ERROR; }));
}

TEST_F(LibraryTest, PathsOf260CharactersAreRefusedAndLeaveTheMovieOpen) {
  Create(nullptr, nullptr);
  ASSERT_EQ(Open("video_only"), S_OK);
  const std::u16string tooLong(260, u'a');
  EXPECT_EQ(object_->Open(tooLong.c_str(), FALSE), E_INVALIDARG);
  EXPECT_EQ(object_->Open(nullptr, FALSE), E_INVALIDARG);
  EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
  const std::u16string longest(259, u'a');
  EXPECT_EQ(object_->Open(longest.c_str(), FALSE), MORVA_E_OPEN_FAILED);
}

TEST_F(LibraryTest, FramesOfAnotherSizeAreRefusedAndConsumeNothing) {
  Create(nullptr, &sound_);
  ASSERT_EQ(Open("video_only"), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  // The first picture is due at 0 and carries frame number 0 (the MPEG-1
  // decoder hands it out with the second packet).
  sound_.SetClock(0);
  ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; }));
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest wrong{pixels.data(), 0, kWidth * 4, kWidth, kHeight + 2, MORVA_PIXFMT_RGB32, -1, -1};
  EXPECT_EQ(object_->GetFrame(&wrong, FALSE), E_FAIL);
  FrameRequest other{pixels.data(), 0, kWidth * 4, kWidth, kHeight, 2, -1, -1};
  EXPECT_EQ(object_->GetFrame(&other, FALSE), S_OK);  // nothing written for format 2
  EXPECT_EQ(other.frameNumber, 0);
  EXPECT_EQ(pixels, std::vector<BYTE>(pixels.size(), 0));
}

}  // namespace
