#include "kit/dsp/jpeg/jpeg_dct.h"

#include <array>
#include <cmath>

namespace {

// basis[u][x] = C(u) / 2 x cos((2x + 1) u pi / 16), so that one pass along
// rows and one along columns give the scaled transform of A.3.3.
std::array<std::array<float, 8>, 8> MakeBasis() {
  std::array<std::array<float, 8>, 8> basis{};
  for (int u = 0; u < 8; ++u) {
    const double c = u == 0 ? std::sqrt(0.5) : 1.0;
    for (int x = 0; x < 8; ++x) basis[u][x] = static_cast<float>(c / 2.0 * std::cos((2 * x + 1) * u * M_PI / 16.0));
  }
  return basis;
}

const std::array<std::array<float, 8>, 8> kBasis = MakeBasis();

int16_t RoundToShort(float value) {
  const float rounded = value >= 0.0f ? value + 0.5f : value - 0.5f;
  if (rounded >= 32767.0f) return 32767;
  if (rounded <= -32768.0f) return -32768;
  return static_cast<int16_t>(static_cast<int>(rounded));
}

template <class Sample>
int ForwardDctQuant(const Sample* samples, int step, float levelShift, const KitJpegForwardQuant* table,
                    int16_t* out) {
  if (samples == nullptr || table == nullptr || out == nullptr) return -1;
  float rows[8][8];
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
  for (int y = 0; y < 8; ++y) {
    const auto* line = reinterpret_cast<const Sample*>(bytes + static_cast<long>(y) * step);
    float shifted[8];
    for (int x = 0; x < 8; ++x) shifted[x] = static_cast<float>(line[x]) - levelShift;
    for (int u = 0; u < 8; ++u) {
      float sum = 0.0f;
      for (int x = 0; x < 8; ++x) sum += kBasis[u][x] * shifted[x];
      rows[y][u] = sum;
    }
  }
  for (int u = 0; u < 8; ++u) {
    for (int v = 0; v < 8; ++v) {
      float sum = 0.0f;
      for (int y = 0; y < 8; ++y) sum += kBasis[v][y] * rows[y][u];
      out[v * 8 + u] = RoundToShort(sum * table->reciprocal[v * 8 + u]);
    }
  }
  return 0;
}

}  // namespace

int KitJpegForwardDctQuant8(const uint8_t* samples, int step, const KitJpegForwardQuant* table, int16_t* out) {
  return ForwardDctQuant(samples, step, 128.0f, table, out);
}

int KitJpegForwardDctQuant12(const uint16_t* samples, int step, const KitJpegForwardQuant* table, int16_t* out) {
  return ForwardDctQuant(samples, step, 2048.0f, table, out);
}
