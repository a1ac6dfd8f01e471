// The library object over a host reader and the driven sound output, for
// the playback rules tests: opening a fixture, and playing with every frame
// due while the sound is pulled as fast as it comes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library_host.h"
#include "support/driven_sound.h"
#include "support/host_file_reader.h"

inline constexpr int kMovieWidth = 64;  // the fixtures' pictures
inline constexpr int kMovieHeight = 48;

struct Played {
  std::vector<LONGLONG> frames;  // frame numbers in the order taken
  std::vector<BYTE> pcm;         // the sound pulled, trailing silence left out
};

class HostPlaybackTest : public LibraryObjectTest {
 protected:
  void TearDown() override {
    LibraryObjectTest::TearDown();
    EXPECT_EQ(reader_.References(), 0);
  }

  // With the host's reader when `hostReader`, else the built-in one.
  void Create(bool hostReader = true);
  HRESULT Open(const std::string& movie, BOOL async = FALSE);
  // Plays until `frames` frames were taken and `pcmBytes` bytes pulled, or
  // the movie has ended with nothing left to take; every frame is due.
  Played PlayFor(std::size_t frames, std::size_t pcmBytes);
  Played PlayToTheEnd() { return PlayFor(SIZE_MAX, SIZE_MAX); }
  // Takes frames and pulls sound as PlayFor does until `condition` holds;
  // false when it never does.
  bool PlayUntil(const std::function<bool()>& condition);
  // One round of a host that takes every due frame and feeds the output;
  // true when the pull brought nothing but silence (or was not made).
  bool Serve(Played* played, std::size_t frames, std::size_t pcmBytes);

  HostFileReader reader_;
};

// Frame numbers from `first` to `last`.
std::vector<LONGLONG> FramesFromTo(LONGLONG first, LONGLONG last);
