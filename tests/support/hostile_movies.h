// Small hostile AVI files, made with the test AVI writer from the pictures of
// the ffmpeg-made fixtures, whose headers or pictures ask the library for
// more than a movie of their size may cost. Tests open them; the fuzz seed
// writer adds them to the corpus.
#pragma once

#include <string>
#include <vector>

struct HostileMovie {
  const char* name;
  std::string bytes;
};

// The fixture's video pictures (stream 0), in file order.
std::vector<std::string> FixturePictures(const std::string& fixture);

// A VP8 frame whose key-frame header declares `width` x `height`.
std::string WithVp8KeyFrameSize(std::string frame, unsigned width, unsigned height);
// MPEG video data whose sequence headers declare `width` x `height`.
std::string WithMpegSequenceSize(std::string data, unsigned width, unsigned height);

// The 64x48 VP8 movie with its second picture declared 16383 x 16383.
std::string OversizedVp8KeyFrameMovie();
// MPEG-1 pictures of 64x48 in a stream whose format says 65535 x 65535.
std::string HugeMpeg1HeaderMovie();
// MPEG-1 pictures whose first sequence header says 4095 x 4095.
std::string Mpeg1SequenceSizeMismatchMovie();
// 218 frames at 4294967295 seconds each; pictures at the first and the
// last three, the others empty.
std::string FrameSeekOverflowMovie();
// MPEG-1 pictures cut short and garbled in places.
std::string DamagedMpeg1Movie();

std::vector<HostileMovie> HostileMovies();
