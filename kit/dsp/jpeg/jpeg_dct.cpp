#include "kit/dsp/jpeg/jpeg_dct.h"

#include "kit/dsp/jpeg/jpeg_aan.h"
#include "kit/dsp/jpeg/jpeg_dct_kernels.h"

namespace {

// Nearest, halves away from zero, limited to 16 bits.
int16_t RoundToShort(float value) {
  const float rounded = value >= 0.0f ? value + 0.5f : value - 0.5f;
  if (rounded >= 32767.0f) return 32767;
  if (rounded <= -32768.0f) return -32768;
  return static_cast<int16_t>(static_cast<int>(rounded));
}

template <class Sample>
void DctQuantScalar(const Sample* samples, int step, const float* factors, int16_t* out) {
  constexpr float kLevelShift = sizeof(Sample) == 1 ? 128.0f : 2048.0f;
  float block[8][8];
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
  for (int y = 0; y < 8; ++y) {
    const auto* line = reinterpret_cast<const Sample*>(bytes + static_cast<long>(y) * step);
    float* row = block[y];
    for (int x = 0; x < 8; ++x) row[x] = static_cast<float>(line[x]) - kLevelShift;
    kit_jpeg::AanForward8(row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7]);
  }
  for (int u = 0; u < 8; ++u)
    kit_jpeg::AanForward8(block[0][u], block[1][u], block[2][u], block[3][u], block[4][u], block[5][u], block[6][u],
                          block[7][u]);
  for (int i = 0; i < 64; ++i) out[i] = RoundToShort(block[i / 8][i % 8] * factors[i]);
}

kit_jpeg::DctQuant8Kernel selectedDct8 = DctQuantScalar<uint8_t>;
kit_jpeg::DctQuant12Kernel selectedDct12 = DctQuantScalar<uint16_t>;

}  // namespace

int KitJpegForwardDctQuant8(const uint8_t* samples, int step, const KitJpegForwardQuant* table, int16_t* out) {
  if (samples == nullptr || table == nullptr || out == nullptr) return -1;
  selectedDct8(samples, step, table->factor, out);
  return 0;
}

int KitJpegForwardDctQuant12(const uint16_t* samples, int step, const KitJpegForwardQuant* table, int16_t* out) {
  if (samples == nullptr || table == nullptr || out == nullptr) return -1;
  selectedDct12(samples, step, table->factor, out);
  return 0;
}

void KitSelectJpegKernels(KitCpuLevel level) {
  const bool avx2 = level == KitCpuLevel::AVX2;
  selectedDct8 = avx2 ? kit_jpeg::DctQuant8Avx2 : DctQuantScalar<uint8_t>;
  selectedDct12 = avx2 ? kit_jpeg::DctQuant12Avx2 : DctQuantScalar<uint16_t>;
}
