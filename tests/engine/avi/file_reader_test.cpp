#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "engine/avi/win32_file_reader.h"
#include "platform/com.h"
#include "platform/wide_string.h"
#include "support/temp_file.h"

namespace {

int OpenDescriptorCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

template <class Reader>
class FileReaderTest : public ::testing::Test {
 protected:
  FileReaderTest() : reader(new Reader()) { reader->AddRef(); }
  ~FileReaderTest() override { reader->Release(); }
  HRESULT Open(const std::string& path) { return reader->Open(Utf8ToWide(path).c_str()); }
  Reader* reader;
};

using ReaderTypes = ::testing::Types<CMorvaVideoFileReader, CMorvaParserAviReader>;
TYPED_TEST_SUITE(FileReaderTest, ReaderTypes);

TYPED_TEST(FileReaderTest, ReadsPositionsAndSizesTheFile) {
  TempFile file("0123456789");
  ASSERT_EQ(this->Open(file.path()), S_OK);
  EXPECT_EQ(this->reader->GetSize(), 10);
  EXPECT_EQ(this->reader->SetPosition(3), 3);
  char buffer[8] = {};
  EXPECT_EQ(this->reader->Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(this->reader->GetPosition(), 7);
  EXPECT_EQ(this->reader->Read(buffer, 8), 3);
}

TYPED_TEST(FileReaderTest, PositionsBeyondTheEndAndBeyondFourGiBAreKept) {
  TempFile file("abc");
  ASSERT_EQ(this->Open(file.path()), S_OK);
  EXPECT_EQ(this->reader->SetPosition(5000000000LL), 5000000000LL);
  EXPECT_EQ(this->reader->GetPosition(), 5000000000LL);
  char buffer[4];
  EXPECT_EQ(this->reader->Read(buffer, 4), 0);
  // A position whose low half equals the failure value is still a position.
  EXPECT_EQ(this->reader->SetPosition(0x1FFFFFFFFLL), 0x1FFFFFFFFLL);
}

TYPED_TEST(FileReaderTest, MissingFileFailsAndLeavesTheReaderClosed) {
  EXPECT_EQ(this->Open("/nonexistent/movie.avi"), E_FAIL);
  char buffer[4];
  EXPECT_EQ(this->reader->Read(buffer, 4), 0);
  TempFile file("xyz");
  EXPECT_EQ(this->Open(file.path()), S_OK);  // still usable
}

TYPED_TEST(FileReaderTest, OpeningAgainClosesTheFirstFileAndReleaseClosesTheLast) {
  TempFile first("first"), second("second");
  const int before = OpenDescriptorCount();
  auto* reader = new TypeParam();
  reader->AddRef();
  ASSERT_EQ(reader->Open(Utf8ToWide(first.path()).c_str()), S_OK);
  ASSERT_EQ(reader->Open(Utf8ToWide(second.path()).c_str()), S_OK);
  EXPECT_EQ(OpenDescriptorCount(), before + 1);
  EXPECT_EQ(reader->GetSize(), 6);
  EXPECT_EQ(reader->Release(), 0u);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// The end of the file may fall in either part; the first part fills first.
TYPED_TEST(FileReaderTest, SplitReadFillsBothPartsInFileOrder) {
  TempFile file("0123456789");
  ASSERT_EQ(this->Open(file.path()), S_OK);
  const struct {
    LONGLONG position;
    int firstBytes, secondBytes, got;
    const char* first;
    const char* second;
  } cases[] = {
      {2, 3, 4, 7, "234", "5678"},
      {7, 2, 4, 3, "78.", "9..."},
      {8, 3, 4, 2, "89.", "...."},
      {4, 0, 3, 3, "...", "456."},
      {10, 2, 2, 0, "...", "...."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    char first[4] = "...", second[5] = "....";
    this->reader->SetPosition(c.position);
    EXPECT_EQ(this->reader->ReadSplit(first, c.firstBytes, second, c.secondBytes), c.got);
    EXPECT_STREQ(first, c.first);
    EXPECT_STREQ(second, c.second);
    EXPECT_EQ(this->reader->GetPosition(), c.position + c.got);
  }
}

TYPED_TEST(FileReaderTest, SplitReadOfBadSizesOrAClosedReaderReadsNothing) {
  TempFile file("0123456789");
  char first[4], second[4];
  EXPECT_EQ(this->reader->ReadSplit(first, 2, second, 2), 0);
  ASSERT_EQ(this->Open(file.path()), S_OK);
  const int sizes[][2] = {{-1, 2}, {2, -1}, {INT_MAX, 1}};
  for (const auto& size : sizes) EXPECT_EQ(this->reader->ReadSplit(first, size[0], second, size[1]), 0);
  EXPECT_EQ(this->reader->GetPosition(), 0);
}

TYPED_TEST(FileReaderTest, CountsPlainlyAndAnswersNoInterface) {
  void* out = &out;
  EXPECT_EQ(this->reader->QueryInterface(IID_IUnknown, &out), E_NOTIMPL);
  EXPECT_EQ(out, &out);
  EXPECT_EQ(this->reader->AddRef(), 2u);
  EXPECT_EQ(this->reader->Release(), 1u);
}

}  // namespace
