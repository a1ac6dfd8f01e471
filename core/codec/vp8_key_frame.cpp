#include "core/codec/vp8_key_frame.h"

namespace {
constexpr int kKeyFrameHeaderBytes = 10;  // frame tag, start code, two sizes
}

bool ReadVp8KeyFrameSize(const BYTE* data, int size, int* width, int* height) {
  if (data == nullptr || size < kKeyFrameHeaderBytes) return false;
  const bool keyFrame = (data[0] & 1) == 0;
  const bool startCode = data[3] == 0x9D && data[4] == 0x01 && data[5] == 0x2A;
  if (!keyFrame || !startCode) return false;
  // Each size is 14 bits; the 2 bits above it are a scaling hint.
  *width = (data[6] | data[7] << 8) & 0x3FFF;
  *height = (data[8] | data[9] << 8) & 0x3FFF;
  return true;
}
