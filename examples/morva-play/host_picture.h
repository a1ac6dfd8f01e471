// The picture morva-play has the library convert frames into.
#pragma once

#include <cstdint>
#include <vector>

// 32 bits a pixel as the library writes them: blue, green, red, 255.
struct HostPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};
