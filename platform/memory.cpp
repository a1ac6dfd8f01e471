#include "platform/memory.h"

#include <cstdlib>

void* _aligned_malloc(std::size_t bytes, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  // A zero-byte block is still a distinct block, as the callers expect.
  if (posix_memalign(&block, alignment, bytes == 0 ? 1 : bytes) != 0) return nullptr;
  return block;
}

void _aligned_free(void* block) { std::free(block); }
