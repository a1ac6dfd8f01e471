// The real AVI files that tests/fixtures makes with ffmpeg into the build
// tree, and ffprobe's reading of their packets.
#pragma once

#include <string>
#include <vector>

// The ffmpeg-made files (64x48, 25 pictures, stereo sound), by name without
// ".avi": mpeg1_mp2 (MPEG-1 video tagged MPG1 with MPEG layer II audio),
// vp8_mp2, audio_only, video_only, mpeg1_mp3 (layer III audio),
// mpeg2_video and mpeg1_bframes (video only, closed groups of 12 pictures
// with B pictures), vp8_late_audio (vp8_mp2 with its sound 0.6 s later in
// the file), mpeg1_open_groups (video only, 50 pictures in open groups of 12
// with B pictures).
std::vector<std::string> AviFixtureNames();
std::string AviFixturePath(const std::string& name);
std::string ReadWholeFile(const std::string& path);

struct ProbedPacket {
  int stream = -1;
  bool key = false;
  std::string data;
};

// The packets that `ffprobe -show_packets -show_data` listed for a fixture,
// in its order.
std::vector<ProbedPacket> ProbedPackets(const std::string& name);
