// A three-plane 4:2:0 picture and a packed RGB picture with their own
// storage, for the colour conversion tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "kit/dsp/color_convert.h"

struct YuvPicture {
  YuvPicture(int width, int height, int chromaWidth, int chromaHeight)
      : width(width), height(height), y(width * height), u(chromaWidth * chromaHeight), v(chromaWidth * chromaHeight),
        chromaWidth(chromaWidth) {}
  YuvPicture(int width, int height) : YuvPicture(width, height, width / 2, height / 2) {}

  KitPlanes420<const uint8_t> Source() const { return {{y.data(), u.data(), v.data()}, {width, chromaWidth, chromaWidth}}; }
  KitPlanes420<uint8_t> Destination() { return {{y.data(), u.data(), v.data()}, {width, chromaWidth, chromaWidth}}; }

  int width, height;
  std::vector<uint8_t> y, u, v;
  int chromaWidth;
};

inline void FillRandom(std::vector<uint8_t>& bytes, unsigned seed) {
  std::mt19937 random(seed);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
}

inline std::vector<uint8_t> RgbBuffer(int width, int height, KitRgbFormat format, uint8_t fill = 0xA5) {
  return std::vector<uint8_t>(static_cast<size_t>(width) * height * KitRgbBytesPerPixel(format), fill);
}
