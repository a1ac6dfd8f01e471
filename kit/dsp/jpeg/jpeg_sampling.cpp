#include "kit/dsp/jpeg/jpeg_sampling.h"

namespace {

template <class Sample>
int DownsampleH2V1(const Sample* in, int inWidth, Sample* out) {
  if (in == nullptr || out == nullptr || inWidth < 2) return -1;
  for (int j = 0; j < inWidth / 2; ++j) out[j] = static_cast<Sample>((in[2 * j] + in[2 * j + 1] + (j & 1)) >> 1);
  return 0;
}

template <class Sample>
int DownsampleH2V2(const Sample* in0, const Sample* in1, int inWidth, Sample* out) {
  if (in0 == nullptr || in1 == nullptr || out == nullptr || inWidth < 2) return -1;
  for (int j = 0; j < inWidth / 2; ++j)
    out[j] = static_cast<Sample>((in0[2 * j] + in0[2 * j + 1] + in1[2 * j] + in1[2 * j + 1] + 1 + (j & 1)) >> 2);
  return 0;
}

}  // namespace

int KitJpegDownsampleH2V1(const uint8_t* in, int inWidth, uint8_t* out) { return DownsampleH2V1(in, inWidth, out); }
int KitJpegDownsampleH2V1(const uint16_t* in, int inWidth, uint16_t* out) {
  return DownsampleH2V1(in, inWidth, out);
}
int KitJpegDownsampleH2V2(const uint8_t* in0, const uint8_t* in1, int inWidth, uint8_t* out) {
  return DownsampleH2V2(in0, in1, inWidth, out);
}
int KitJpegDownsampleH2V2(const uint16_t* in0, const uint16_t* in1, int inWidth, uint16_t* out) {
  return DownsampleH2V2(in0, in1, inWidth, out);
}
