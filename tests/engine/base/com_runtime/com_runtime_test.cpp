#include <gtest/gtest.h>

#include "platform/com.h"
#include "support/echo_worker.h"
#include "tests/engine/base/com_runtime/ole32_stand_in.h"

namespace {

void RunOneWorker() {
  EchoWorker worker;
  ASSERT_TRUE(worker.Create());
  EXPECT_EQ(worker.SendCommand(EchoWorker::kEcho, 4, 2), 42);
  worker.Quit();
}

#if defined(OLE32_VARIANT_full)
TEST(ComRuntimeTest, WorkerInitialisesTheMultithreadedApartmentAndUninitialises) {
  RunOneWorker();
  EXPECT_EQ(StandInInitializeCalls(), 1);
  EXPECT_EQ(StandInLastInitializeFlags(), COINIT_DISABLE_OLE1DDE);
  EXPECT_EQ(StandInUninitializeCalls(), 1);
}
#elif defined(OLE32_VARIANT_uninitialize_only)
TEST(ComRuntimeTest, WithoutCoInitializeExTheWorkerRunsAndNeverUninitialises) {
  RunOneWorker();
  EXPECT_EQ(StandInUninitializeCalls(), 0);
}
#else
TEST(ComRuntimeTest, FailedInitialisationIsNotUndone) {
  RunOneWorker();
  EXPECT_EQ(StandInInitializeCalls(), 1);
  EXPECT_EQ(StandInUninitializeCalls(), 0);
}
#endif

}  // namespace
