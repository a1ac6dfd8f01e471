#include <gtest/gtest.h>

#include <string>

#include "tests/engine/library/library_host.h"
#include "tests/out_of_memory/failing_new.h"

namespace {

using LibraryOpenOutOfMemory = LibraryObjectTest;

// Every allocation of a synchronous open fails in turn, over the built-in
// readers and sound outputs: the open reports a failure (or gets by
// without the memory), the player is left closed in the error status, and
// the next open works.
TEST_F(LibraryOpenOutOfMemory, FailedOpensReportAndTheNextOpenWorks) {
  Create(nullptr);
  for (const char* movie : {"mpeg1_mp2", "video_only"}) {
    SCOPED_TRACE(movie);
    // Made before any allocation fails: the test's own strings need memory too.
    const std::u16string path = Wide(MoviePath(movie));
    int failedOpens = 0;
    for (long n = 1;; ++n) {
      failing_new::FailNth(n);
      const HRESULT hr = object_->Open(path.c_str(), FALSE);
      const bool failed = failing_new::Disarm();
      if (!failed) {
        ASSERT_EQ(hr, S_OK);
        break;
      }
      if (FAILED(hr)) {
        ++failedOpens;
        // The first allocation is the open's request: without it the open
        // command never ran, so nothing is open.
        EXPECT_EQ(Status(), n == 1 ? MORVA_STATUS_CLOSED : MORVA_STATUS_ERROR) << "allocation " << n;
      }
      ASSERT_EQ(object_->Open(path.c_str(), FALSE), S_OK) << "after allocation " << n << " failed";
      ASSERT_EQ(Status(), MORVA_STATUS_STOPPED);
      ASSERT_EQ(object_->Close(), S_OK);
    }
    EXPECT_GT(failedOpens, 0);
    VideoInfo info{};
    ASSERT_EQ(object_->GetVideoInfo(&info), S_OK);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
  }
}

}  // namespace
