// Weighs an overlay's colours by its alpha and opacity in place and turns
// the alpha byte into the transparency that blending uses.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// pixels: width x height pixels of blue, green, red, alpha, rows without
// gap. opacity: 0 (invisible) to 65535 (the pixels' own alpha).
void PremultiplyOverlay(BYTE* pixels, int width, int height, std::uint16_t opacity);
