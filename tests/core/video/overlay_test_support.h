// Frames and overlay images for the overlay mixer's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win_types.h"

// A three-plane 4:2:0 frame whose planes are exactly as large as the frame
// (chroma rounded down), so that a write beyond them is caught under ASan.
struct TestFrame {
  TestFrame(int width, int height, BYTE y, BYTE u, BYTE v)
      : width(width),
        height(height),
        lumaPitch(width),
        chromaPitch(width / 2),
        luma(static_cast<std::size_t>(width) * height, y),
        chromaU(static_cast<std::size_t>(width / 2) * (height / 2), u),
        chromaV(chromaU.size(), v) {}

  BYTE& Y(int x, int y) { return luma[static_cast<std::size_t>(y) * lumaPitch + x]; }
  BYTE& U(int x, int y) { return chromaU[static_cast<std::size_t>(y) * chromaPitch + x]; }
  BYTE& V(int x, int y) { return chromaV[static_cast<std::size_t>(y) * chromaPitch + x]; }

  int width;
  int height;
  int lumaPitch;
  int chromaPitch;
  std::vector<BYTE> luma;
  std::vector<BYTE> chromaU;
  std::vector<BYTE> chromaV;
};

struct Bgra {
  BYTE blue, green, red, alpha;
};

// Pixels as AddOverlay takes them: rows of blue, green, red, alpha, the
// bottom row first. `colour` is asked with top-down coordinates.
inline std::vector<BYTE> OverlayImage(int width, int height, const std::function<Bgra(int x, int y)>& colour) {
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    BYTE* row = &pixels[static_cast<std::size_t>(height - 1 - y) * width * 4];
    for (int x = 0; x < width; ++x) {
      const Bgra c = colour(x, y);
      row[4 * x] = c.blue;
      row[4 * x + 1] = c.green;
      row[4 * x + 2] = c.red;
      row[4 * x + 3] = c.alpha;
    }
  }
  return pixels;
}

inline std::vector<BYTE> UniformOverlay(int width, int height, Bgra colour) {
  return OverlayImage(width, height, [colour](int, int) { return colour; });
}
