// Aligned blocks for packets, pictures and PCM.
#pragma once

#include <cstddef>

// Null on failure or for an alignment that is not a power of two.
void* _aligned_malloc(std::size_t bytes, std::size_t alignment);
void _aligned_free(void* block);
