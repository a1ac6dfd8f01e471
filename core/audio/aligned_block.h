// Owned blocks from the platform's aligned allocator.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/memory.h"

struct AlignedFree {
  void operator()(void* block) const { _aligned_free(block); }
};

template <class T>
using AlignedBlock = std::unique_ptr<T, AlignedFree>;

// Null when the memory cannot be had.
template <class T>
AlignedBlock<T> AllocateAligned(std::size_t bytes) {
  return AlignedBlock<T>(static_cast<T*>(_aligned_malloc(bytes, 32)));
}
