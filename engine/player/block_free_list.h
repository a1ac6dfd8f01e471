// The free list of one stream's picture blocks: a picture the host has
// shown, or one a seek dropped, leaves its block here for the next picture
// of the same size, so that a steady stream reuses a few blocks instead of
// having fresh pages mapped and zeroed for each. Every block is 32-byte
// aligned and either kept here or owned by exactly one record.
#pragma once

#include <cstddef>

#include "engine/base/x_crit_sec.h"
#include "platform/win_types.h"

class BlockFreeList {
 public:
  // Enough for a video queue a seek empties to fill again from the list.
  static constexpr int kMaxBlocks = 10;

  BlockFreeList() = default;
  ~BlockFreeList() { Clear(); }
  BlockFreeList(const BlockFreeList&) = delete;
  BlockFreeList& operator=(const BlockFreeList&) = delete;

  // A block of exactly `bytes`: a kept one, else a new one; null when none
  // can be had. Kept blocks of another size (the pictures changed size) are
  // freed.
  BYTE* Take(std::size_t bytes);
  // Keeps `block` of `bytes` for a later Take, or frees it when the list is
  // full. Null is allowed.
  void Give(BYTE* block, std::size_t bytes);
  // Frees every kept block.
  void Clear();
  int Count();

 private:
  struct Kept {
    BYTE* block;
    std::size_t bytes;
  };

  // Any thread that ends a picture's life gives its block back.
  XCritSec lock_;
  Kept kept_[kMaxBlocks] = {};
  int count_ = 0;
};
