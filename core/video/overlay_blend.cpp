#include "core/video/overlay_blend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The part of the overlay that lies inside the frame.
struct ClippedArea {
  int frameX;
  int frameY;
  int skipX;  // even: the overlay's positions are
  int skipY;
  int width;
  int height;
};

bool Clip(const OverlayEntry& entry, int frameWidth, int frameHeight, ClippedArea& area) {
  std::int64_t x = entry.x;
  std::int64_t y = entry.y;
  std::int64_t width = entry.targetWidth;
  std::int64_t height = entry.targetHeight;
  std::int64_t skipX = 0;
  std::int64_t skipY = 0;
  if (x < 0) {
    skipX = -x;
    width += x;
    x = 0;
  }
  if (y < 0) {
    skipY = -y;
    height += y;
    y = 0;
  }
  width = std::min(width, frameWidth - x);
  height = std::min(height, frameHeight - y);
  if (width <= 0 || height <= 0) return false;
  area = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(skipX), static_cast<int>(skipY),
          static_cast<int>(width), static_cast<int>(height)};
  return true;
}

// value' = ((value - bias) * t >> 8) + overlay, kept to its low 8 bits; the
// shift is arithmetic, so it rounds toward minus infinity.
BYTE Mix(BYTE value, int bias, int transparency, BYTE overlay) {
  return static_cast<BYTE>((((value - bias) * transparency) >> 8) + overlay);
}

struct PlaneCursor {
  BYTE* frame;
  std::ptrdiff_t framePitch;
};

}  // namespace

void BlendOverlay(const OverlayEntry& entry, BYTE* const* planes, int* const* pitches, int frameWidth,
                  int frameHeight) {
  ClippedArea area{};
  if (!Clip(entry, frameWidth, frameHeight, area)) return;
  const std::ptrdiff_t lumaPitch = *pitches[0];
  BYTE* frameY = planes[0] + area.frameY * lumaPitch + area.frameX;
  const BYTE* overlayT =
      entry.transparency + static_cast<std::ptrdiff_t>(area.skipY) * entry.transparencyPitch + area.skipX;
  const BYTE* overlayY = entry.luma + static_cast<std::ptrdiff_t>(area.skipY) * entry.lumaPitch + area.skipX;
  PlaneCursor chroma[2] = {};
  const BYTE* overlayChroma[2] = {entry.chromaU, entry.chromaV};
  for (int plane = 0; plane < 2; ++plane) {
    if (planes[plane + 1] == nullptr || pitches[plane + 1] == nullptr) continue;
    const std::ptrdiff_t pitch = *pitches[plane + 1];
    chroma[plane] = {planes[plane + 1] + (area.frameY / 2) * pitch + area.frameX / 2, pitch};
    overlayChroma[plane] += static_cast<std::ptrdiff_t>(area.skipY / 2) * entry.chromaPitch + area.skipX / 2;
  }
  for (int blockRow = 0; blockRow < (area.height + 1) / 2; ++blockRow) {
    for (int block = 0; block < (area.width + 1) / 2; ++block) {
      int transparencySum = 0;
      bool wholeBlock = true;
      for (int r = 0; r < 2; ++r) {
        const int row = 2 * blockRow + r;
        for (int c = 0; c < 2; ++c) {
          const int column = 2 * block + c;
          // The overlay's sides are even, so its half of a cut block exists.
          const int t = overlayT[row * static_cast<std::ptrdiff_t>(entry.transparencyPitch) + column];
          transparencySum += t;
          if (row >= area.height || column >= area.width) {
            wholeBlock = false;
            continue;
          }
          BYTE& luma = frameY[row * lumaPitch + column];
          if (t != 255) luma = Mix(luma, 16, t, overlayY[row * static_cast<std::ptrdiff_t>(entry.lumaPitch) + column]);
        }
      }
      const int blockTransparency = transparencySum >> 2;
      if (!wholeBlock || blockTransparency == 255) continue;
      for (int plane = 0; plane < 2; ++plane) {
        if (chroma[plane].frame == nullptr) continue;
        BYTE& value = chroma[plane].frame[blockRow * chroma[plane].framePitch + block];
        value = Mix(value, 128, blockTransparency,
                    overlayChroma[plane][blockRow * static_cast<std::ptrdiff_t>(entry.chromaPitch) + block]);
      }
    }
  }
}
