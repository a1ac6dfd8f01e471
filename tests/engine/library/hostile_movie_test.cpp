// Hostile movies through the library as a host loads it: each costs no more
// than its size allows, plays what can be played, and leaves the host's
// standard error alone.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "library_host.h"
#include "support/hostile_movies.h"
#include "support/play_to_the_end.h"
#include "support/stderr_capture.h"
#include "support/temp_file.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class HostileMovieTest : public LibraryObjectTest {
 protected:
  void SetUp() override {
    LibraryObjectTest::SetUp();
    Create(&sound_);
  }

  HRESULT Open(const std::string& bytes) {
    movie_ = std::make_unique<TempFile>(bytes, ".avi");
    return OpenPath(movie_->path());
  }

  std::unique_ptr<TempFile> movie_;
};

TEST_F(HostileMovieTest, AnMpeg1StreamDeclaredBeyondTwelveBitsIsRefusedAtOpen) {
  EXPECT_EQ(Open(HugeMpeg1HeaderMovie()), E_FAIL);
  EXPECT_EQ(Status(), MORVA_STATUS_ERROR);
}

// The pictures of the declared size still play; the others are dropped.
TEST_F(HostileMovieTest, PicturesDeclaringAnotherSizeAreDroppedAndTheRestPlays) {
  const struct {
    const char* name;
    std::string movie;
    std::vector<LONGLONG> frames;
  } cases[] = {
      // The picture after the refused key frame decodes on the one before.
      {"VP8 key frame of 16383 x 16383", OversizedVp8KeyFrameMovie(), {0, 2, 3, 4}},
      // Decoding starts at the next sequence header, picture 6; the last
      // one, 7, is drained at the end.
      {"MPEG-1 sequence of 4095 x 4095", Mpeg1SequenceSizeMismatchMovie(), {6, 7}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Open(c.movie), S_OK) << c.name;
    EXPECT_EQ(PlayToTheEnd(object_, sound_, kWidth, kHeight), c.frames) << c.name;
  }
}

// The seek base of frame 217 at 4294967295 seconds a frame lies beyond any
// time there is; it stops at the last one, and nothing after it is due.
TEST_F(HostileMovieTest, AFrameSeekPastTheLastTimeThereIsPlaysNothing) {
  ASSERT_EQ(Open(FrameSeekOverflowMovie()), S_OK);
  EXPECT_EQ(object_->Seek(LLONG_MAX, MORVA_SEEK_FRAME), S_OK);
  EXPECT_TRUE(PlayToTheEnd(object_, sound_, kWidth, kHeight).empty());
  EXPECT_EQ(object_->Seek(0, MORVA_SEEK_FRAME), S_OK);
  EXPECT_FALSE(PlayToTheEnd(object_, sound_, kWidth, kHeight).empty());
}

TEST_F(HostileMovieTest, DamagedAndHostileMoviesWriteNothingToStandardError) {
  StandardErrorCapture capture;
  ASSERT_EQ(Open(DamagedMpeg1Movie()), S_OK);
  EXPECT_FALSE(PlayToTheEnd(object_, sound_, kWidth, kHeight).empty());
  ASSERT_EQ(Open(Mpeg1SequenceSizeMismatchMovie()), S_OK);
  PlayToTheEnd(object_, sound_, kWidth, kHeight);
  EXPECT_EQ(capture.Stop(), "");
}

}  // namespace
