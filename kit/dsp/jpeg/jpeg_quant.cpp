#include "kit/dsp/jpeg/jpeg_quant.h"

#include <cmath>

#include "kit/dsp/jpeg/jpeg_zigzag.h"

namespace {

// The output scaling of one pass of the fast DCT (see jpeg_aan.h).
double AanScale(int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0); }

}  // namespace

int KitJpegScaleQuantTable(const uint8_t* raw, int quality, uint8_t* scaled) {
  if (raw == nullptr || scaled == nullptr || quality < 0) return -1;
  if (quality == 0) {
    for (int i = 0; i < 64; ++i) scaled[i] = raw[i];
    return 0;
  }
  const long scale = quality < 50 ? 5000 / quality : 200 - 2L * quality;
  for (int i = 0; i < 64; ++i) {
    long value = (raw[i] * scale + 50) / 100;
    if (value < 1) value = 1;
    if (value > 255) value = 255;
    scaled[i] = static_cast<uint8_t>(value);
  }
  return 0;
}

int KitJpegBuildForwardQuant(const uint16_t* zigzagValues, KitJpegForwardQuant* table) {
  if (zigzagValues == nullptr || table == nullptr) return -1;
  for (int k = 0; k < 64; ++k) {
    if (zigzagValues[k] == 0) return -1;
    const int natural = kKitJpegZigzagToNatural[k];
    const double divisor = 8.0 * AanScale(natural / 8) * AanScale(natural % 8) * zigzagValues[k];
    table->factor[natural] = static_cast<float>(1.0 / divisor);
  }
  return 0;
}
