// Counts the heap allocations of this test program: every malloc, calloc,
// realloc and aligned allocation, from our code and from the libraries
// alike (operator new goes through malloc). A sanitizer replaces the
// allocator itself, so under one nothing is counted.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kHeapCounted = false;
#else
inline constexpr bool kHeapCounted = true;
#endif

long HeapAllocations();
