// Movies that play as far as they can: a damaged chunk or a failed read
// loses at most its packet, a reader that fails leaves the movie in ERROR
// without using the processor until it reads again, a seek in ERROR plays
// from its point, and sound far behind its pictures in the file still
// plays.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <iterator>
#include <thread>

#include "host_playback.h"
#include "support/avi_fixtures.h"
#include "support/avi_writer.h"
#include "support/temp_file.h"
#include "support/wait_for.h"

namespace {

constexpr LONGLONG kLastFrame = 24;

// The movie's bytes with the chunk id of video chunk `n` (counted from 0 in
// the movi list) naming stream 1, as a damaged file may.
std::string WithVideoChunkOfStreamOne(const std::string& movie, int n) {
  std::string bytes = ReadWholeFile(AviFixturePath(movie));
  std::size_t at = bytes.find("movi");
  for (int seen = -1; seen < n; ++seen) at = bytes.find("00dc", at + 4);
  bytes.replace(at, 2, "01");
  return bytes;
}

// The payload of the first strf chunk at or after `from`; `from` moves past it.
std::string NextStreamFormat(const std::string& bytes, std::size_t* from) {
  const std::size_t at = bytes.find("strf", *from);
  const auto size = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 4])) |
                    static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 5])) << 8;
  *from = at + 8 + size;
  return bytes.substr(at + 8, size);
}

// vp8_mp2's packets written again with each stream's chunks in one run:
// the whole second of pictures, then the whole second of sound.
std::string InOneSecondRunsVideoFirst() {
  const std::string bytes = ReadWholeFile(AviFixturePath("vp8_mp2"));
  std::size_t from = 0;
  AviTestStream video;
  video.format = NextStreamFormat(bytes, &from);
  video.chunkId = "00dc";
  AviTestStream audio;
  audio.type = MAKEFOURCC('a', 'u', 'd', 's');
  audio.scale = 32;  // 1,152 samples at 44.1 kHz a chunk
  audio.rate = 1225;
  audio.format = NextStreamFormat(bytes, &from);
  audio.chunkId = "01wb";
  for (const ProbedPacket& packet : ProbedPackets("vp8_mp2")) {
    AviTestStream& stream = packet.stream == 0 ? video : audio;
    stream.chunks.push_back(packet.data);
    stream.keys.push_back(packet.key);
  }
  video.run = video.chunks.size();
  audio.run = audio.chunks.size();
  return WriteTestAvi({video, audio}).bytes;
}

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<LONGLONG> AllFramesBut(LONGLONG lost) {
  std::vector<LONGLONG> frames = FramesFromTo(0, kLastFrame);
  frames.erase(frames.begin() + lost);
  return frames;
}

TEST_F(HostPlaybackTest, AChunkOfAnotherStreamLosesOnlyItsPicture) {
  const TempFile file(WithVideoChunkOfStreamOne("vp8_mp2", 12), ".avi");
  Create(false);
  ASSERT_EQ(OpenPath(file.path()), S_OK);
  const Played played = PlayToTheEnd();
  EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
  EXPECT_EQ(played.frames, AllFramesBut(12));
}

// Some frames in, the worker waits for the host with pictures left to
// read; the next read fails, is made again, and nothing is lost.
TEST_F(HostPlaybackTest, AReadThatFailsOnceLosesNothing) {
  Create();
  ASSERT_EQ(Open("vp8_mp2"), S_OK);
  const Played begun = PlayFor(3, 0);
  const long failed = reader_.Reads() + 1;
  reader_.FailRead(failed);
  Played rest = PlayToTheEnd();
  EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
  EXPECT_GT(reader_.Reads(), failed);
  rest.frames.insert(rest.frames.begin(), begun.frames.begin(), begun.frames.end());
  EXPECT_EQ(rest.frames, FramesFromTo(0, kLastFrame));
}

// The seek runs in ERROR, as the reader still fails: the sound starts
// again for the playing movie, whose next read fails once more. The first
// chunk after the seek, read twice in vain, is lost as a damaged one is:
// the picture of frame 0.
TEST_F(HostPlaybackTest, AReaderThatFailsForGoodLeavesTheMovieInErrorAndASeekThenPlaysFromItsPoint) {
  Create();
  ASSERT_EQ(Open("vp8_mp2"), S_OK);
  PlayFor(3, 0);
  reader_.FailRead(reader_.Reads() + 1, true);
  ASSERT_TRUE(PlayUntil([&] { return Status() == MORVA_STATUS_ERROR; }));
  // The worker tries again only after its idle wait: a spinning worker
  // would take the whole second.
  const double cpuBefore = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.3);
  EXPECT_EQ(Status(), MORVA_STATUS_ERROR);

  ASSERT_EQ(object_->Seek(0, MORVA_SEEK_TIME), S_OK);
  const long failed = reader_.FailedReads();
  const std::vector<std::string> calls = sound_.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "Stop");
  EXPECT_EQ(calls.back(), "Start");
  ASSERT_TRUE(WaitFor([&] { return reader_.FailedReads() > failed && Status() == MORVA_STATUS_ERROR; }));
  reader_.FailRead(0);
  ASSERT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_PLAYING; }));
  const Played played = PlayToTheEnd();
  EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
  EXPECT_EQ(played.frames, FramesFromTo(1, kLastFrame));
}

// A reader that fails for good from some read on, then reads again. In
// ERROR the worker makes the read again after each idle wait and decodes
// nothing; the first read that works returns the movie to PLAYING before
// anything it brings can be taken, and the movie plays on to its end. The
// first chunk that failed is lost as a damaged one is, and with it the
// pictures of its group of six that need it: one run of at most six frames.
// With sound and without (where nothing else would hold off the end).
TEST_F(HostPlaybackTest, AReaderThatReadsAgainReturnsTheMovieFromErrorToPlaying) {
  struct Case {
    const char* movie;
    LONGLONG lastFrame;
  };
  const Case cases[] = {{"mpeg1_noise", 99}, {"video_only", 24}};
  Create();
  std::vector<BYTE> pixels(kMovieWidth * kMovieHeight * 4);
  std::vector<LONGLONG> frames;
  bool takenInError = false;
  // Every queued frame, due or not, each with the status right after it.
  auto takeQueued = [&] {
    FrameRequest request{pixels.data(), 0, kMovieWidth * 4, kMovieWidth, kMovieHeight, MORVA_PIXFMT_RGB32, -1, -1};
    while (object_->GetFrame(&request, FALSE) == S_OK) {
      frames.push_back(request.frameNumber);
      if (Status() == MORVA_STATUS_ERROR) takenInError = true;
    }
    sound_.Pull(441);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie);
    frames.clear();
    // Nothing is taken before the failure is set, so the read-ahead stops
    // short of the end.
    ASSERT_EQ(Open(c.movie), S_OK);
    ASSERT_EQ(object_->Play(), S_OK);
    sound_.SetClock(LLONG_MAX);
    const long failedBefore = reader_.FailedReads();
    reader_.FailRead(reader_.Reads() + 1, true);
    ASSERT_TRUE(WaitFor([&] {
      takeQueued();
      return reader_.FailedReads() > failedBefore && Status() == MORVA_STATUS_ERROR;
    }));
    // What was decoded before the failure is taken; a read made again in
    // ERROR fails and brings nothing.
    takeQueued();
    const long failed = reader_.FailedReads();
    ASSERT_TRUE(WaitFor([&] { return reader_.FailedReads() > failed; }));
    FrameRequest none{pixels.data(), 0, kMovieWidth * 4, kMovieWidth, kMovieHeight, MORVA_PIXFMT_RGB32, -1, -1};
    EXPECT_EQ(object_->GetFrame(&none, FALSE), E_FAIL);
    EXPECT_EQ(object_->Play(), MORVA_E_NOT_OPEN);
    EXPECT_EQ(Status(), MORVA_STATUS_ERROR);

    takenInError = false;
    reader_.FailRead(0);
    EXPECT_TRUE(WaitFor([&] { return Status() != MORVA_STATUS_ERROR; }));
    EXPECT_EQ(Status(), MORVA_STATUS_PLAYING);
    EXPECT_TRUE(WaitFor([&] {
      takeQueued();
      return Status() == MORVA_STATUS_ENDED;
    }));
    takeQueued();
    EXPECT_FALSE(takenInError);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), c.lastFrame);
    EXPECT_TRUE(std::adjacent_find(frames.begin(), frames.end(), std::greater_equal<>()) == frames.end());
    const std::vector<LONGLONG> all = FramesFromTo(0, c.lastFrame);
    std::vector<LONGLONG> lost;
    std::set_difference(all.begin(), all.end(), frames.begin(), frames.end(), std::back_inserter(lost));
    EXPECT_LE(lost.size(), 6u);
    EXPECT_TRUE(lost.empty() || lost.back() - lost.front() + 1 == static_cast<LONGLONG>(lost.size()));
  }
}

// Each command is taken in ERROR; while the reader still fails, the movie
// reads again and fails again.
TEST_F(HostPlaybackTest, AMovieInErrorTakesStopCloseAndOpen) {
  Create();
  auto failForGood = [this] {
    ASSERT_EQ(Open("vp8_mp2"), S_OK);
    PlayFor(3, 0);
    reader_.FailRead(reader_.Reads() + 1, true);
    ASSERT_TRUE(PlayUntil([&] { return Status() == MORVA_STATUS_ERROR; }));
  };
  failForGood();
  EXPECT_EQ(object_->Stop(), S_OK);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ERROR; }));
  EXPECT_EQ(object_->Close(), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_CLOSED);
  reader_.FailRead(0);
  failForGood();
  reader_.FailRead(0);
  ASSERT_EQ(Open("vp8_mp2"), S_OK);
  EXPECT_EQ(PlayToTheEnd().frames, FramesFromTo(0, kLastFrame));
}

// The late sound's file holds 16 pictures before its first sound chunk,
// the other all 25; each plays every picture and the same sound as the
// movie made without delay.
TEST_F(HostPlaybackTest, SoundFarBehindItsPicturesInTheFilePlaysEveryFrameAndSample) {
  const TempFile runs(InOneSecondRunsVideoFirst(), ".avi");
  Create(false);
  ASSERT_EQ(Open("vp8_mp2"), S_OK);
  const Played straight = PlayToTheEnd();
  ASSERT_FALSE(straight.pcm.empty());
  for (const std::string& path : {AviFixturePath("vp8_late_audio"), runs.path()}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(OpenPath(path), S_OK);
    const Played late = PlayToTheEnd();
    EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
    EXPECT_EQ(late.frames, FramesFromTo(0, kLastFrame));
    EXPECT_EQ(late.pcm, straight.pcm);
  }
}

}  // namespace
