#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/sync.h"
#include "platform/wide_string.h"
#include "support/temp_file.h"

namespace {

constexpr LONGLONG kFiveGiB = 5LL << 30;

HANDLE OpenForReading(const std::string& path) {
  const std::u16string wide = Utf8ToWide(path);
  return CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                     nullptr);
}

LONGLONG Seek(HANDLE file, LONGLONG offset, DWORD method) {
  LONG high = static_cast<LONG>(offset >> 32);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFF), &high, method);
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low);
}

TEST(FileTest, ReadsWhatWasWrittenAndStopsAtTheEnd) {
  TempFile file("abcdef");
  HANDLE handle = OpenForReading(file.path());
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(handle, buffer, 4, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  ASSERT_TRUE(ReadFile(handle, buffer, 8, &got, nullptr));
  EXPECT_EQ(got, 2u);
  ASSERT_TRUE(ReadFile(handle, buffer, 8, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(GetFileSize(handle, nullptr), 6u);
  CloseHandle(handle);
}

TEST(FileTest, SplitReadFillsBothPartsInOrderAndStopsAtTheEnd) {
  TempFile file("headerpayload");
  HANDLE handle = OpenForReading(file.path());
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  char first[7] = {}, second[16] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFileSplit(handle, first, 6, second, 4, &got));
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(std::string(first), "header");
  EXPECT_EQ(std::string(second), "payl");
  ASSERT_TRUE(ReadFileSplit(handle, first, 1, second, 16, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(second, 2), "ad");
  ASSERT_TRUE(ReadFileSplit(handle, first, 1, second, 1, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(Seek(handle, 0, FILE_CURRENT), 13);

  got = 1;
  EXPECT_FALSE(ReadFileSplit(handle, first, 0xFFFFFFF0u, second, 0x10u, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(got, 0u);
  CloseHandle(handle);
  EXPECT_FALSE(ReadFileSplit(INVALID_HANDLE_VALUE, first, 1, second, 1, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileTest, MissingFileFailsWithFileNotFound) {
  EXPECT_EQ(OpenForReading("/nonexistent/for/sure"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileTest, OnlyReadingExistingFilesIsSupported) {
  TempFile file("x");
  const std::u16string wide = Utf8ToWide(file.path());
  EXPECT_EQ(CreateFileW(wide.c_str(), 0x40000000u, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTest, PositionsBeyondFourGiBKeepTheirHighHalf) {
  TempFile file("");
  ASSERT_EQ(truncate(file.path().c_str(), kFiveGiB + 3), 0);  // sparse: takes no disk space
  HANDLE handle = OpenForReading(file.path());
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);

  DWORD high = 0;
  const DWORD low = GetFileSize(handle, &high);
  EXPECT_EQ((static_cast<LONGLONG>(high) << 32) | low, kFiveGiB + 3);

  EXPECT_EQ(Seek(handle, kFiveGiB, FILE_BEGIN), kFiveGiB);
  EXPECT_EQ(Seek(handle, 0, FILE_CURRENT), kFiveGiB);
  char buffer[8];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(handle, buffer, 8, &got, nullptr));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(Seek(handle, 0, FILE_CURRENT), kFiveGiB + 3);
  CloseHandle(handle);
}

TEST(FileTest, SeekingPastTheEndSucceedsAndReadsNothing) {
  TempFile file("abc");
  HANDLE handle = OpenForReading(file.path());
  EXPECT_EQ(Seek(handle, kFiveGiB, FILE_BEGIN), kFiveGiB);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  char buffer[4];
  DWORD got = 1;
  ASSERT_TRUE(ReadFile(handle, buffer, 4, &got, nullptr));
  EXPECT_EQ(got, 0u);
  CloseHandle(handle);
}

TEST(FileTest, NegativeSeekOrAnUnknownMethodFailsWithTheErrorSet) {
  TempFile file("abc");
  HANDLE handle = OpenForReading(file.path());
  LONG high = -1;
  EXPECT_EQ(SetFilePointer(handle, -5, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  high = 0;
  EXPECT_EQ(SetFilePointer(handle, 0, &high, 2), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Seek(handle, 0, FILE_CURRENT), 0) << "a refused seek moves nothing";
  CloseHandle(handle);
}

TEST(FileTest, NonAsciiPathsReachTheFileSystem) {
  TempFile file("data", "\xC3\xA9t\xC3\xA9-\xF0\x9F\x8E\xAC");
  HANDLE handle = OpenForReading(file.path());
  EXPECT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
}

}  // namespace
