#include "support/avi_fixtures.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<std::string> AviFixtureNames() {
  return {"mpeg1_mp2",     "vp8_mp2",        "audio_only",       "video_only", "mpeg1_mp3",
          "mpeg2_video",   "mpeg1_bframes",  "vp8_late_audio",   "mpeg1_open_groups"};
}

std::string AviFixturePath(const std::string& name) { return std::string(MORVA_AVI_FIXTURE_DIR) + "/" + name + ".avi"; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// One line of ffprobe's hex dump: "00000010: 0008 0040 ...  text".
void AppendHexLine(const std::string& line, std::string& data) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos) return;
  // 16 bytes at most, in groups of four hex digits, before the text column.
  const std::string hex = line.substr(colon + 2, 40);
  int digits = 0;
  unsigned value = 0;
  for (char c : hex) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    if (++digits % 2 == 0) {
      data.push_back(static_cast<char>(value));
      value = 0;
    }
  }
}

}  // namespace

std::vector<ProbedPacket> ProbedPackets(const std::string& name) {
  std::istringstream in(ReadWholeFile(std::string(MORVA_AVI_FIXTURE_DIR) + "/" + name + ".packets"));
  std::vector<ProbedPacket> packets;
  bool inData = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "[PACKET]") {
      packets.emplace_back();
      inData = false;
    } else if (line == "[/PACKET]") {
      inData = false;
    } else if (packets.empty()) {
      continue;
    } else if (inData) {
      AppendHexLine(line, packets.back().data);
    } else if (line.rfind("stream_index=", 0) == 0) {
      packets.back().stream = std::stoi(line.substr(13));
    } else if (line.rfind("flags=", 0) == 0) {
      packets.back().key = line.size() > 6 && line[6] == 'K';
    } else if (line == "data=") {
      inData = true;
    }
  }
  return packets;
}
