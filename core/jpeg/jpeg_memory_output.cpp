#include "core/jpeg/jpeg_memory_output.h"

#include <cstring>

int CJpegMemoryOutput::Write(const void* data, int length, int* written) {
  if (length < 0 || length > capacity - total) {
    *written = 0;
    return -1;
  }
  std::memcpy(buffer + total, data, static_cast<std::size_t>(length));
  total += length;
  *written = length;
  return 0;
}
