#include "engine/player/block_free_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/player/stream_context.h"
#include "platform/memory.h"

namespace {

bool Aligned(const BYTE* block) { return reinterpret_cast<std::uintptr_t>(block) % 32 == 0; }

// Takes a block and writes every byte asked for, so that the address
// sanitizer sees a block smaller than the request.
BYTE* TakeWhole(BlockFreeList& list, std::size_t bytes) {
  BYTE* block = list.Take(bytes);
  if (block != nullptr) std::memset(block, 0xA5, bytes);
  return block;
}

// A block given back comes out again for the same size; another size gets a
// new block and the kept ones of the old size go; the list keeps no more
// than its bound and frees the rest (the leak checker sees any it loses).
TEST(BlockFreeListTest, RecyclesBlocksOfTheSameSizeUpToItsBound) {
  BlockFreeList list;
  BYTE* first = TakeWhole(list, 1000);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Aligned(first));
  EXPECT_EQ(list.Count(), 0);
  list.Give(first, 1000);
  list.Give(nullptr, 1000);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(TakeWhole(list, 1000), first);
  EXPECT_EQ(list.Count(), 0);

  list.Give(first, 1000);
  BYTE* other = TakeWhole(list, 2000);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(Aligned(other));
  EXPECT_EQ(list.Count(), 0);  // the 1000-byte block is freed, not kept
  list.Give(other, 2000);

  std::vector<BYTE*> many;
  for (int i = 0; i < BlockFreeList::kMaxBlocks + 3; ++i) many.push_back(TakeWhole(list, 2000));
  EXPECT_EQ(many[0], other);
  for (BYTE* block : many) list.Give(block, 2000);
  EXPECT_EQ(list.Count(), BlockFreeList::kMaxBlocks);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

DecodedFrame* PictureOf(StreamContext& context, int bytes, LONGLONG start) {
  return new DecodedFrame{0, 0, start, start + 256, bytes, TakeWhole(context.blocks, static_cast<std::size_t>(bytes)), 0, 0};
}

// A stream whose wrapper takes its blocks from the list gets back every
// block a seek drops and every block the host is done with (a frame popped
// into a slot that still held one); other streams free theirs.
TEST(BlockFreeListTest, ASeekAndTheHostGiveAPictureStreamsBlocksBack) {
  for (const bool recycles : {true, false}) {
    SCOPED_TRACE(recycles);
    StreamContext context;
    context.recyclesBlocks = recycles;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(context.PushFrame(PictureOf(context, 4096, i * 256)), S_OK);
    DecodedFrame* slot = nullptr;
    ASSERT_EQ(context.PopFrame(&slot), S_OK);
    ASSERT_EQ(context.PopFrame(&slot), S_OK);
    EXPECT_EQ(slot->start, 256);
    EXPECT_EQ(context.blocks.Count(), recycles ? 1 : 0);
    context.FreeFrame(slot);
    EXPECT_EQ(context.blocks.Count(), recycles ? 2 : 0);
    context.Flush();
    EXPECT_EQ(context.QueuedCount(), 0);
    EXPECT_EQ(context.blocks.Count(), recycles ? 4 : 0);
    // A block of no known size is freed.
    context.FreeBlock(static_cast<BYTE*>(_aligned_malloc(64, 32)), 0);
    EXPECT_EQ(context.blocks.Count(), recycles ? 4 : 0);
  }
}

}  // namespace
