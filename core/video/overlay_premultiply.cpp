#include "core/video/overlay_premultiply.h"

#include <cstddef>

namespace {

// x * f / 255 for bytes, with the x + x / 256 approximation of / 255.
int ScaleByte(int x, int f) {
  const int product = x * f;
  return (product + (product >> 8)) >> 8;
}

}  // namespace

void PremultiplyOverlay(BYTE* pixels, int width, int height, std::uint16_t opacity) {
  const int scaledOpacity = (opacity * 255 + 32768) >> 16;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i, pixels += 4) {
    const int alpha = ScaleByte(pixels[3], scaledOpacity);
    for (int c = 0; c < 3; ++c) pixels[c] = static_cast<BYTE>(ScaleByte(pixels[c], alpha));
    pixels[3] = static_cast<BYTE>(255 - alpha);
  }
}
