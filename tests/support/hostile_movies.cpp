#include "support/hostile_movies.h"

#include "platform/media_records.h"
#include "support/avi_fixtures.h"
#include "support/avi_writer.h"

namespace {

constexpr long kWidth = 64;  // the fixtures' pictures
constexpr long kHeight = 48;

std::string VideoMovie(DWORD fourcc, long width, long height, std::vector<std::string> pictures, DWORD scale = 1,
                       DWORD rate = 25) {
  AviTestStream video;
  video.scale = scale;
  video.rate = rate;
  video.format = BitmapFormat(width, height, fourcc);
  video.chunkId = "00dc";
  video.chunks = std::move(pictures);
  return WriteTestAvi({video}).bytes;
}

}  // namespace

std::vector<std::string> FixturePictures(const std::string& fixture) {
  std::vector<std::string> pictures;
  for (const ProbedPacket& packet : ProbedPackets(fixture)) {
    if (packet.stream == 0) pictures.push_back(packet.data);
  }
  return pictures;
}

// RFC 6386, 9.1: a key frame's 3-byte tag and 3-byte start code are
// followed by two 14-bit sizes, each with a 2-bit scale above it.
std::string WithVp8KeyFrameSize(std::string frame, unsigned width, unsigned height) {
  frame[6] = static_cast<char>(width & 0xFF);
  frame[7] = static_cast<char>((frame[7] & 0xC0) | ((width >> 8) & 0x3F));
  frame[8] = static_cast<char>(height & 0xFF);
  frame[9] = static_cast<char>((frame[9] & 0xC0) | ((height >> 8) & 0x3F));
  return frame;
}

// ISO/IEC 11172-2, 2.4.2.3: 12 bits of width, then 12 of height, right
// after the sequence header code.
std::string WithMpegSequenceSize(std::string data, unsigned width, unsigned height) {
  for (std::size_t at = data.find(std::string("\0\0\1\xB3", 4)); at != std::string::npos && at + 7 <= data.size();
       at = data.find(std::string("\0\0\1\xB3", 4), at + 4)) {
    data[at + 4] = static_cast<char>(width >> 4);
    data[at + 5] = static_cast<char>(((width & 0xF) << 4) | ((height >> 8) & 0xF));
    data[at + 6] = static_cast<char>(height & 0xFF);
  }
  return data;
}

std::string OversizedVp8KeyFrameMovie() {
  std::vector<std::string> pictures = FixturePictures("vp8_mp2");
  pictures.resize(4);
  pictures.insert(pictures.begin() + 1, WithVp8KeyFrameSize(pictures[0], 16383, 16383));
  return VideoMovie(FOURCC_VP80, kWidth, kHeight, pictures);
}

std::string HugeMpeg1HeaderMovie() {
  std::vector<std::string> pictures = FixturePictures("video_only");
  pictures.resize(3);
  return VideoMovie(FOURCC_MPG1, 65535, 65535, pictures);
}

std::string Mpeg1SequenceSizeMismatchMovie() {
  std::vector<std::string> pictures = FixturePictures("video_only");
  pictures.resize(8);
  pictures[0] = WithMpegSequenceSize(pictures[0], 4095, 4095);
  return VideoMovie(FOURCC_MPG1, kWidth, kHeight, pictures);
}

std::string FrameSeekOverflowMovie() {
  const std::string picture = FixturePictures("video_only").front();
  std::vector<std::string> pictures(218);
  for (const std::size_t n : {0, 215, 216, 217}) pictures[n] = picture;
  return VideoMovie(FOURCC_MPG1, kWidth, kHeight, pictures, 0xFFFFFFFF, 1);
}

std::string DamagedMpeg1Movie() {
  std::vector<std::string> pictures = FixturePictures("video_only");
  for (std::size_t i = 1; i < pictures.size(); i += 2) pictures[i].resize(pictures[i].size() / 10);
  for (std::size_t i = 2; i < pictures.size(); i += 4) {
    for (std::size_t at = pictures[i].size() / 3; at < pictures[i].size(); at += 7) pictures[i][at] ^= 0x5A;
  }
  return VideoMovie(FOURCC_MPG1, kWidth, kHeight, pictures);
}

std::vector<HostileMovie> HostileMovies() {
  return {{"oversized_vp8_key_frame", OversizedVp8KeyFrameMovie()},
          {"huge_mpeg1_header", HugeMpeg1HeaderMovie()},
          {"mpeg1_sequence_size_mismatch", Mpeg1SequenceSizeMismatchMovie()},
          {"frame_seek_overflow", FrameSeekOverflowMovie()},
          {"damaged_mpeg1", DamagedMpeg1Movie()}};
}
