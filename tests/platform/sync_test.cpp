#include "platform/sync.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(EventTest, ManualResetStaysSetForEveryWaiter) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(EventTest, AutoResetReleasesOneWaitThenClears) {
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(EventTest, TimedWaitTimesOutAfterAtLeastItsTime) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
  CloseHandle(event);
}

TEST(EventTest, SetFromAnotherThreadEndsAnInfiniteWait) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::thread setter([event] {
    Sleep(10);
    SetEvent(event);
  });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

long VoluntarySwitchesOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// A wait of 0 only looks at the state: it neither blocks nor yields the
// thread, whether it finds the object set or not, and an auto-reset event it
// finds set is taken.
TEST(EventTest, AZeroWaitTestsTheStateWithoutGivingUpTheThread) {
  constexpr int kWaits = 1000;
  HANDLE clear = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(
      nullptr, 0, [](void* event) -> unsigned { return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE); },
      gate, 0, nullptr));
  ASSERT_NE(thread, nullptr);
  const long before = VoluntarySwitchesOfThisThread();
  int timeouts = 0;
  int signalled = 0;
  for (int i = 0; i < kWaits; ++i) {
    timeouts += WaitForSingleObject(clear, 0) == WAIT_TIMEOUT ? 1 : 0;
    timeouts += WaitForSingleObject(thread, 0) == WAIT_TIMEOUT ? 1 : 0;
    signalled += WaitForSingleObject(set, 0) == WAIT_OBJECT_0 ? 1 : 0;
  }
  const long switches = VoluntarySwitchesOfThisThread() - before;
  EXPECT_EQ(timeouts, 2 * kWaits);
  EXPECT_EQ(signalled, kWaits);
  // Blocking waits would give up the thread about twice per round.
  EXPECT_LT(switches, kWaits / 10);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  SetEvent(gate);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  for (HANDLE handle : {clear, set, automatic, gate, thread}) CloseHandle(handle);
}

TEST(EventTest, NamedOrSecuredEventsAreRefused) {
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"name"), nullptr);
  int attributes = 0;
  EXPECT_EQ(CreateEventW(&attributes, TRUE, FALSE, nullptr), nullptr);
}

TEST(CriticalSectionTest, OwnerMayEnterAgainAndOthersWaitForTheLastLeave) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  std::atomic<bool> entered{false};
  std::thread other([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  LeaveCriticalSection(&section);
  Sleep(20);
  EXPECT_FALSE(entered);
  LeaveCriticalSection(&section);
  other.join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

unsigned StoreArgument(void* argument) {
  static_cast<std::atomic<int>*>(argument)->store(7);
  return 0;
}

TEST(ThreadTest, HandleIsWaitableAndTheIdMatchesTheThread) {
  std::atomic<int> value{0};
  unsigned id = 0;
  const std::uintptr_t handle = _beginthreadex(nullptr, 0, &StoreArgument, &value, 0, &id);
  ASSERT_NE(handle, 0u);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(value, 7);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<int> value{0};
  const auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &StoreArgument, &value, CREATE_SUSPENDED, nullptr));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(WaitForSingleObject(handle, 20), WAIT_TIMEOUT);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(SetThreadPriority(handle, THREAD_PRIORITY_TIME_CRITICAL));
  ResumeThread(handle);
  EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(value, 7);
  CloseHandle(handle);
}

TEST(ThreadTest, ClosingTheHandleBeforeTheThreadEndsIsSafe) {
  std::atomic<int> value{0};
  const auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &StoreArgument, &value, CREATE_SUSPENDED, nullptr));
  ResumeThread(handle);
  CloseHandle(handle);
  while (value == 0) Sleep(1);
}

TEST(InterlockedTest, ReturnsTheNewValueOrThePreviousOne) {
  LONG volatile value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(value, 9);
}

TEST(PerformanceCounterTest, AdvancesAtItsFrequency) {
  LARGE_INTEGER frequency;
  LARGE_INTEGER before;
  LARGE_INTEGER after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  QueryPerformanceCounter(&before);
  Sleep(20);
  QueryPerformanceCounter(&after);
  EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart / 50);
}

}  // namespace
