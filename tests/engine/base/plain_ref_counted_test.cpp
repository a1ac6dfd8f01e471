#include "engine/base/plain_ref_counted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/com.h"

namespace {

struct IThing : IUnknown {};

class Thing final : public PlainRefCounted<IThing> {
 public:
  explicit Thing(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  ~Thing() override { ++*destroyed_; }

 private:
  std::atomic<int>* destroyed_;
};

// Threads that take references at once each get the count their own AddRef
// made: every count from 1 up comes back exactly once, as a count read again
// after the increment would not (two threads could both see the later one).
TEST(PlainRefCounted, EachAddRefReturnsTheCountItMadeWhileOthersRace) {
  constexpr int kThreads = 4;
  constexpr int kEach = 20000;
  std::atomic<int> destroyed{0};
  Thing* thing = new Thing(&destroyed);
  std::atomic<bool> go{false};
  std::vector<std::vector<ULONG>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) seen[t].push_back(thing->AddRef());
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();

  std::vector<ULONG> all;
  for (const std::vector<ULONG>& counts : seen) all.insert(all.end(), counts.begin(), counts.end());
  std::sort(all.begin(), all.end());
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i + 1);

  for (int i = 1; i < kThreads * kEach; ++i) thing->Release();
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(destroyed.load(), 1);
}

}  // namespace
