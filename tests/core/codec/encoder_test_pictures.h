// Source pictures for the encoder tests and what the ffmpeg programs make
// of the streams the encoders write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/psnr.h"
#include "tests/core/codec/codec_fixtures.h"

// A 4:2:0 picture with padded rows, so that pitches are not widths.
struct EncoderTestPicture {
  EncoderTestPicture(int width, int height, int frame)
      : width(width), height(height), pitch{width + 32, width / 2 + 16, width / 2 + 16} {
    for (int plane = 0; plane < 3; ++plane) samples[plane].assign(static_cast<std::size_t>(pitch[plane]) * PlaneHeight(plane), 0);
    // A smooth gradient under a square that moves two pixels per picture.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool square = x - 2 * frame >= 16 && x - 2 * frame < 80 && y >= 24 && y < 88;
        Sample(0, x, y) = static_cast<std::uint8_t>(square ? 220 : 40 + (x + y) * 120 / (width + height));
      }
    for (int plane = 1; plane < 3; ++plane)
      for (int y = 0; y < PlaneHeight(plane); ++y)
        for (int x = 0; x < width / 2; ++x) Sample(plane, x, y) = static_cast<std::uint8_t>(plane == 1 ? 96 + x % 64 : 160 - y % 48);
  }

  int PlaneHeight(int plane) const { return plane == 0 ? height : height / 2; }
  std::uint8_t& Sample(int plane, int x, int y) { return samples[plane][static_cast<std::size_t>(y) * pitch[plane] + x]; }
  std::uint8_t Sample(int plane, int x, int y) const { return samples[plane][static_cast<std::size_t>(y) * pitch[plane] + x]; }
  BYTE** Planes() {
    for (int plane = 0; plane < 3; ++plane) pointers[plane] = samples[plane].data();
    return pointers;
  }

  int width, height;
  int pitch[3];
  std::vector<std::uint8_t> samples[3];
  BYTE* pointers[3] = {};
};

// Adds pseudo-random values below 2^bits to every sample of the first
// `planes` planes, wrapping, and advances the generator `state`.
inline void AddNoise(EncoderTestPicture& picture, int bits, int planes, std::uint32_t& state) {
  for (int plane = 0; plane < planes; ++plane)
    for (std::uint8_t& sample : picture.samples[plane])
      sample = static_cast<std::uint8_t>(sample + ((state = state * 1664525u + 1013904223u) >> (32 - bits)));
}

// Content on which an encoder that detects scene changes would code I
// pictures of its own: every picture pure noise, or a cut every three
// pictures to the negative of the picture and back.
enum class HardContent { Noise, SceneCuts };

inline EncoderTestPicture HardContentPicture(int width, int height, int frame, HardContent content, std::uint32_t& state) {
  EncoderTestPicture picture(width, height, frame);
  if (content == HardContent::Noise) {
    AddNoise(picture, 8, 3, state);
  } else if (frame / 3 % 2 == 1) {
    for (auto& plane : picture.samples)
      for (std::uint8_t& sample : plane) sample = static_cast<std::uint8_t>(255 - sample);
  }
  return picture;
}

// Peak signal-to-noise ratio of the luma of `picture` against a decoded
// picture of tightly packed 4:2:0 at `decoded`.
inline double LumaPsnr(const EncoderTestPicture& picture, const std::uint8_t* decoded) {
  double squares = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const double d = static_cast<double>(picture.Sample(0, x, y)) - decoded[static_cast<std::size_t>(y) * picture.width + x];
      squares += d * d;
    }
  return PsnrFromSquaredErrors(squares, static_cast<std::size_t>(picture.width) * picture.height, 255);
}

// The output of a command, or an empty string when it cannot run.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null </dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  pclose(pipe);
  return output;
}

// The picture types ffprobe reports for a video file, one letter each.
inline std::string ProbedPictureTypes(const std::string& path) {
  std::string types;
  for (char c : CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 " + path))
    if (c == 'I' || c == 'P' || c == 'B') types += c;
  return types;
}

// Start of the first MPEG start code 00 00 01 `code` in `bytes`, or -1.
inline long FindStartCode(const Bytes& bytes, std::uint8_t code) {
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
    if (IsStartCode(bytes, i) && bytes[i + 3] == code) return static_cast<long>(i);
  return -1;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}
