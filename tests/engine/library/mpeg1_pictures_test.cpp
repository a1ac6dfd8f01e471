// MPEG-1 pictures through the shared library, against the ffmpeg program's
// decoding of the same file with -fps_mode passthrough: frame N is ffmpeg's
// picture N, due at entry N's time, for movies without B pictures and with
// B pictures in closed and in open groups; the last picture is shown; a
// seek by frame to any N, or by time to any point of a picture, shows that
// picture first, and no picture from before the seek. A last chunk holding
// two pictures shows both.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "library_host.h"
#include "platform/media_records.h"
#include "support/avi_writer.h"
#include "support/driven_sound.h"
#include "support/hostile_movies.h"
#include "support/temp_file.h"
#include "support/wait_for.h"
#include "tests/core/codec/codec_fixtures.h"

namespace {

constexpr LONGLONG kFrameTime = 400000;  // 25 pictures a second
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::size_t kPictureBytes = kWidth * kHeight * 3 / 2;

LONGLONG StartOf(LONGLONG entry) { return entry * kFrameTime & ~static_cast<LONGLONG>(255); }

// The movies: no B pictures (groups of 6), B pictures in closed groups of
// 12, and in open groups of 12 whose key pictures each follow two B
// pictures that refer to the group before.
const char* const kMovies[] = {"video_only", "mpeg1_bframes", "mpeg1_open_groups"};

// video_only's pictures with the last two in one chunk: 24 chunks.
std::string LastTwoPicturesInOneChunk() {
  AviTestStream video;
  video.format = BitmapFormat(kWidth, kHeight, FOURCC_MPG1);
  video.chunkId = "00dc";
  video.chunks = FixturePictures("video_only");
  video.chunks[video.chunks.size() - 2] += video.chunks.back();
  video.chunks.pop_back();
  return WriteTestAvi({video}).bytes;
}

class Mpeg1PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(host_.Factory(), nullptr); }
  void TearDown() override {
    if (object_ != nullptr) object_->Release();
    EXPECT_EQ(sound_.References(), 0);
  }

  // Opens `movie` with the driven sound output and reads ffmpeg's pictures
  // of it.
  void Open(const std::string& movie) {
    OpenFile(MoviePath(movie), movie);
    ASSERT_EQ(entries_, frames_);
  }

  // Opens the file at `path`, whose pictures are those of `movie`.
  void OpenFile(const std::string& path, const std::string& movie) {
    if (object_ != nullptr) object_->Release();
    object_ = nullptr;
    ASSERT_EQ(host_.Factory()(MORVA_VIDEO2_VERSION, &object_, nullptr, &sound_), S_OK);
    ASSERT_EQ(object_->Open(Wide(path).c_str(), FALSE), S_OK);
    VideoInfo info{};
    ASSERT_EQ(object_->GetVideoInfo(&info), S_OK);
    entries_ = info.frameCount;
    const std::string raw = folder_.File(movie + ".yuv");
    ASSERT_TRUE(RunFfmpeg("-i " + MoviePath(movie) + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + raw));
    reference_ = ReadBytes(raw);
    ASSERT_EQ(reference_.size() % kPictureBytes, 0u);
    frames_ = static_cast<LONGLONG>(reference_.size() / kPictureBytes);
    ASSERT_EQ(object_->Play(), S_OK);
  }

  // Each frame is due exactly from its entry's time on and shows ffmpeg's
  // picture of that number; all of them come, the last one too, and then
  // the movie ends.
  void ExpectEveryPicture() {
    std::vector<BYTE> pixels;
    for (LONGLONG n = 0; n < frames_; ++n) {
      sound_.SetClock(StartOf(n));
      ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; })) << n;
      sound_.SetClock(StartOf(n) - 1);
      EXPECT_FALSE(object_->IsNextFrame()) << n;
      sound_.SetClock(StartOf(n));
      const FrameRequest request = TakeFrame(&pixels);
      ASSERT_EQ(request.frameNumber, n);
      EXPECT_EQ(request.time, StartOf(n));
      ExpectFfmpegsPicture(request, pixels);
    }
    sound_.SetClock(LLONG_MAX);
    EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
    EXPECT_FALSE(object_->IsNextFrame());
  }

  LONG Status() {
    LONG status = 99;
    object_->GetStatus(&status);
    return status;
  }

  // Waits for the next frame due by the clock and takes it; the frame
  // number is -1 when none came.
  FrameRequest TakeFrame(std::vector<BYTE>* pixels) {
    pixels->assign(kWidth * kHeight * 4, 0);
    FrameRequest request{pixels->data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
    if (!WaitFor([&] { return object_->IsNextFrame() != FALSE; }, 5000)) return request;
    EXPECT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    return request;
  }

  // The frame is ffmpeg's picture of its number.
  void ExpectFfmpegsPicture(const FrameRequest& request, const std::vector<BYTE>& pixels) {
    ASSERT_GE(request.frameNumber, 0);
    ASSERT_LT(request.frameNumber, frames_);
    const unsigned char* picture = reference_.data() + static_cast<std::size_t>(request.frameNumber) * kPictureBytes;
    EXPECT_EQ(pixels, ReferenceRgb(picture, kWidth, kHeight)) << "frame " << request.frameNumber;
  }

  // After a seek: the first frame is `first`, timed from the seek point
  // `base`, and it and the next two are ffmpeg's pictures of their numbers.
  void ExpectFramesFrom(LONGLONG first, LONGLONG base) {
    std::vector<BYTE> pixels;
    sound_.SetClock(0);
    FrameRequest request = TakeFrame(&pixels);
    ASSERT_EQ(request.frameNumber, first);
    EXPECT_GE(request.time, base);
    EXPECT_LT(request.time, base + 256);
    ExpectFfmpegsPicture(request, pixels);
    sound_.SetClock(LLONG_MAX);
    for (LONGLONG next = first + 1; next < std::min(first + 3, frames_); ++next) {
      request = TakeFrame(&pixels);
      ASSERT_EQ(request.frameNumber, next);
      ExpectFfmpegsPicture(request, pixels);
    }
  }

  LibraryHost host_;
  DrivenSound sound_;
  IMorvaVideo2* object_ = nullptr;
  ScratchFolder folder_;
  std::vector<unsigned char> reference_;
  LONGLONG frames_ = 0;   // ffmpeg's pictures
  LONGLONG entries_ = 0;  // the file's frame count
};

TEST_F(Mpeg1PicturesTest, EveryPictureComesUnderItsOwnNumberAndTime) {
  for (const char* movie : kMovies) {
    SCOPED_TRACE(movie);
    Open(movie);
    ExpectEveryPicture();
  }
}

// The picture beyond the last chunk's entry comes too, under the next
// number, one frame later.
TEST_F(Mpeg1PicturesTest, BothPicturesOfALastChunkHoldingTwoCome) {
  const TempFile movie(LastTwoPicturesInOneChunk(), ".avi");
  OpenFile(movie.path(), "video_only");
  ASSERT_EQ(entries_, frames_ - 1);
  ExpectEveryPicture();
}

// Every frame, from the last down to the first, so that each seek leaves a
// decoder holding pictures of another place: key pictures, the B pictures
// before them in display order (open and closed groups), P pictures, the
// first and the last frame.
TEST_F(Mpeg1PicturesTest, ASeekByFrameShowsThatFrameFirst) {
  for (const char* movie : kMovies) {
    SCOPED_TRACE(movie);
    Open(movie);
    for (LONGLONG n = frames_ - 1; n >= 0; --n) {
      SCOPED_TRACE("frame " + std::to_string(n));
      ASSERT_EQ(object_->Seek(n, MORVA_SEEK_FRAME), S_OK);
      ExpectFramesFrom(n, n * kFrameTime);
    }
  }
}

// A seek by time shows first the picture whose time covers the position:
// at its start, within it and shortly before its end.
TEST_F(Mpeg1PicturesTest, ASeekByTimeShowsThePictureCoveringThePosition) {
  for (const char* movie : kMovies) {
    SCOPED_TRACE(movie);
    Open(movie);
    for (LONGLONG n = 0; n < frames_; ++n) {
      for (const LONGLONG into : {LONGLONG{0}, LONGLONG{1000}, kFrameTime / 2, kFrameTime - 1000}) {
        const LONGLONG position = n * kFrameTime + into;
        SCOPED_TRACE("position " + std::to_string(position));
        ASSERT_EQ(object_->Seek(position, MORVA_SEEK_TIME), S_OK);
        ExpectFramesFrom(n, position);
      }
    }
  }
}

}  // namespace
