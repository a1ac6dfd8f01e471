#include "kit/dsp/jpeg/jpeg_quant.h"

#include "kit/dsp/jpeg/jpeg_zigzag.h"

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
    table->reciprocal[kKitJpegZigzagToNatural[k]] = 1.0f / static_cast<float>(zigzagValues[k]);
  }
  return 0;
}
