// Streams made at run time with the ffmpeg program and cut into the
// packets a demultiplexer would deliver. Header-only so that the
// benchmarks can use it too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/media/mpeg_audio_header.h"

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morva-codec-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs the ffmpeg program quietly with `arguments`; true when it succeeded.
inline bool RunFfmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " </dev/null";
  return std::system(command.c_str()) == 0;
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool IsStartCode(const Bytes& s, std::size_t i) { return i + 3 < s.size() && s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1; }

// MPEG video cut as AVI chunks hold it: each packet is one picture, with
// the sequence and group headers that precede it.
inline std::vector<Bytes> SplitMpegVideoPictures(const Bytes& stream) {
  constexpr std::uint8_t kPicture = 0x00, kSequence = 0xB3, kGroup = 0xB8;
  std::vector<Bytes> packets;
  std::size_t start = 0;
  bool pictureInPacket = false;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (!IsStartCode(stream, i)) continue;
    const std::uint8_t code = stream[i + 3];
    const bool opensUnit = code == kSequence || code == kGroup || code == kPicture;
    if (opensUnit && pictureInPacket) {
      packets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start), stream.begin() + static_cast<std::ptrdiff_t>(i));
      start = i;
      pictureInPacket = false;
    }
    if (code == kPicture) pictureInPacket = true;
    i += 3;
  }
  packets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start), stream.end());
  return packets;
}

// VP8 frames of an IVF file (32-byte file header, 12-byte frame headers).
inline std::vector<Bytes> ReadIvfFrames(const Bytes& file) {
  std::vector<Bytes> frames;
  std::size_t at = 32;
  while (at + 12 <= file.size()) {
    const std::size_t size = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::size_t>(file[at + 3]) << 24;
    at += 12;
    if (size > file.size() - at) break;
    frames.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return frames;
}

// MPEG audio cut at its frame headers.
inline std::vector<Bytes> SplitMpegAudioFrames(const Bytes& stream) {
  std::vector<Bytes> frames;
  std::size_t at = 0;
  MpegAudioHeader header{};
  while (at + 4 <= stream.size()) {
    at += FindMpegAudioHeader(stream.data() + at, stream.size() - at, &header);
    if (at + 4 > stream.size() || header.frameBytes > static_cast<int>(stream.size() - at)) break;
    frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                        stream.begin() + static_cast<std::ptrdiff_t>(at) + header.frameBytes);
    at += static_cast<std::size_t>(header.frameBytes);
  }
  return frames;
}
