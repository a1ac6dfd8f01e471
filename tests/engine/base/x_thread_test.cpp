#include "engine/base/x_thread.h"

#include "platform/sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/echo_worker.h"

namespace {

// A queue-only thread: nothing is started, so posted commands stay put.
class IdleThread final : public XThread {
 public:
  DWORD ThreadProc(UINT_PTR) override { return 0; }
  using XThread::GetPostedCommand;
};

TEST(XThreadPostTest, EleventhPostIsRefusedAndTheQueueKeepsItsOrder) {
  IdleThread thread;
  for (LONG i = 0; i < 10; ++i) EXPECT_TRUE(thread.PostCommand(i, static_cast<UINT_PTR>(i) + 100, 0));
  EXPECT_FALSE(thread.PostCommand(99, 0, 0));

  XThreadCommand command{};
  ASSERT_TRUE(thread.GetPostedCommand(&command));
  EXPECT_EQ(command.command, 0);
  EXPECT_TRUE(thread.PostCommand(10, 110, 0));
  EXPECT_FALSE(thread.PostCommand(98, 0, 0));

  for (LONG expected = 1; expected <= 10; ++expected) {
    ASSERT_TRUE(thread.GetPostedCommand(&command));
    EXPECT_EQ(command.command, expected);
    EXPECT_EQ(command.p1, static_cast<UINT_PTR>(expected) + 100);
  }
  EXPECT_FALSE(thread.GetPostedCommand(&command));
}

TEST(XThreadSendTest, WithoutAThreadNothingIsDelivered) {
  IdleThread thread;
  EXPECT_EQ(thread.SendCommand(1, 2, 3), E_FAIL);
  EXPECT_FALSE(thread.HasThread());
}

TEST(XThreadSendTest, CreateStartsOneThreadOnly) {
  EchoWorker worker;
  EXPECT_TRUE(worker.Create());
  EXPECT_FALSE(worker.Create());
  worker.Quit();
}

TEST(XThreadSendTest, SenderReceivesTheResultOfItsOwnCommand) {
  EchoWorker worker;
  ASSERT_TRUE(worker.Create());
  EXPECT_EQ(worker.SendCommand(EchoWorker::kEcho, 5, 7), 57);
  EXPECT_EQ(worker.SendCommand(EchoWorker::kEcho, 1, 2), 12);
  worker.Quit();
}

TEST(XThreadSendTest, ConcurrentSendersEachGetTheirOwnResult) {
  EchoWorker worker;
  ASSERT_TRUE(worker.Create());
  constexpr int kSenders = 4;
  constexpr int kRounds = 200;
  std::vector<int> mismatches(kSenders, 0);
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int round = 0; round < kRounds; ++round) {
        const auto p1 = static_cast<UINT_PTR>(s + 1);
        const auto p2 = static_cast<UINT_PTR>(round % 10);
        if (worker.SendCommand(EchoWorker::kEcho, p1, p2) != static_cast<HRESULT>(p1 * 10 + p2)) ++mismatches[s];
      }
    });
  }
  for (auto& sender : senders) sender.join();
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(mismatches[s], 0) << "sender " << s;
  worker.Quit();
}

TEST(XThreadSendTest, PostedCommandsRunInOrderWhenNoSynchronousOneWaits) {
  EchoWorker worker;
  for (LONG i = 1; i <= 5; ++i) ASSERT_TRUE(worker.PostCommand(EchoWorker::kRecord, static_cast<UINT_PTR>(i), 0));
  ASSERT_TRUE(worker.Create());
  // Posted commands run only when no synchronous one comes within the
  // worker's wait, so this waits without sending any.
  while (worker.Recorded().size() < 5) Sleep(1);
  EXPECT_EQ(worker.Recorded(), (std::vector<UINT_PTR>{1, 2, 3, 4, 5}));
  worker.Quit();
}

TEST(XThreadSendTest, WorkerRunsWithoutACOMRuntime) {
  EchoWorker worker;
  ASSERT_TRUE(worker.Create());
  EXPECT_EQ(worker.SendCommand(EchoWorker::kEcho, 0, 1), 1);
  worker.Quit();
}

}  // namespace
