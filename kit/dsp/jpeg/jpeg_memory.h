// The allocator behind every buffer of the JPEG coder: 64-byte aligned
// blocks, never a block of 0 bytes or fewer.
#pragma once

void* KitJpegMalloc(int bytes);
void KitJpegFree(void* block);
