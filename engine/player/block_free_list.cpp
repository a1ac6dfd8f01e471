#include "engine/player/block_free_list.h"

#include "platform/memory.h"

namespace {
constexpr std::size_t kBlockAlignment = 32;
}

BYTE* BlockFreeList::Take(std::size_t bytes) {
  BYTE* found = nullptr;
  {
    XAutoLock guard(&lock_);
    // One block of the size is taken and the others of the size stay;
    // every block of another size is freed.
    for (int i = count_ - 1; i >= 0; --i) {
      const bool fits = kept_[i].bytes == bytes;
      if (fits && found != nullptr) continue;
      if (fits) {
        found = kept_[i].block;
      } else {
        _aligned_free(kept_[i].block);
      }
      kept_[i] = kept_[--count_];
    }
  }
  return found != nullptr ? found : static_cast<BYTE*>(_aligned_malloc(bytes, kBlockAlignment));
}

void BlockFreeList::Give(BYTE* block, std::size_t bytes) {
  if (block == nullptr) return;
  {
    XAutoLock guard(&lock_);
    if (count_ < kMaxBlocks) {
      kept_[count_++] = {block, bytes};
      return;
    }
  }
  _aligned_free(block);
}

void BlockFreeList::Clear() {
  XAutoLock guard(&lock_);
  while (count_ > 0) _aligned_free(kept_[--count_].block);
}

int BlockFreeList::Count() {
  XAutoLock guard(&lock_);
  return count_;
}
