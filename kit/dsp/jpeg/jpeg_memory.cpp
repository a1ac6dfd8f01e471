#include "kit/dsp/jpeg/jpeg_memory.h"

#include "platform/memory.h"

void* KitJpegMalloc(int bytes) {
  if (bytes <= 0) return nullptr;
  return _aligned_malloc(static_cast<std::size_t>(bytes), 64);
}

void KitJpegFree(void* block) {
  if (block != nullptr) _aligned_free(block);
}
