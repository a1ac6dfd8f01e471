#include "kit/media/av_handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Buffers are at least the size asked for; a larger request makes a pool
// of the larger size, whose buffers come back for smaller requests too.
// The old pool's buffers outlive it.
TEST(GrowingBufferPool, BuffersGrowToTheLargestSizeAskedFor) {
  for (const bool headroom : {false, true}) {
    SCOPED_TRACE(headroom);
    GrowingBufferPool pool(false, headroom);
    AVBufferRef* small = pool.Get(100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->size, headroom ? 150u : 100u);
    std::memset(small->data, 0xAB, small->size);
    AVBufferRef* large = pool.Get(1000);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->size, headroom ? 1500u : 1000u);
    EXPECT_EQ(small->data[99], 0xAB);  // still its holder's
    av_buffer_unref(&small);
    AVBufferRef* again = pool.Get(10);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size, large->size);
    av_buffer_unref(&again);
    av_buffer_unref(&large);
    EXPECT_EQ(pool.Get(std::size_t{1} << 40), nullptr);
  }
}

TEST(GrowingBufferPool, ZeroedBuffersComeZeroedFromTheirFirstAllocation) {
  GrowingBufferPool pool(true, false);
  AVBufferRef* buffer = pool.Get(4096);
  ASSERT_NE(buffer, nullptr);
  for (std::size_t i = 0; i < buffer->size; ++i) ASSERT_EQ(buffer->data[i], 0) << i;
  av_buffer_unref(&buffer);
  pool.Reset();
  EXPECT_NE(buffer = pool.Get(8), nullptr);
  av_buffer_unref(&buffer);
}

}  // namespace
