#include "engine/base/media_type.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/test_hooks.h"

namespace {

// Task allocations fail for the life of the guard.
class FailingTaskAllocs {
 public:
  explicit FailingTaskAllocs(int count) { PlatformFailTaskAllocs(count); }
  ~FailingTaskAllocs() { PlatformFailTaskAllocs(0); }
};

// A pUnk that counts its references.
class CountedUnknown final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return static_cast<ULONG>(++count); }
  ULONG Release() override { return static_cast<ULONG>(--count); }
  int count = 1;
};

AM_MEDIA_TYPE TypeWithFormat(const char* bytes, ULONG size) {
  AM_MEDIA_TYPE type = MediaTypeEmpty();
  type.majortype = MEDIATYPE_Video;
  EXPECT_TRUE(MediaTypeSetFormat(&type, size, bytes));
  return type;
}

TEST(MediaTypeTest, EmptyRecordHasFixedSizeSamplesOfSizeOne) {
  const AM_MEDIA_TYPE type = MediaTypeEmpty();
  EXPECT_TRUE(type.bFixedSizeSamples);
  EXPECT_EQ(type.lSampleSize, 1u);
  EXPECT_EQ(type.cbFormat, 0u);
  EXPECT_EQ(type.pbFormat, nullptr);
}

TEST(MediaTypeTest, CopyDuplicatesTheFormatBlockAndCountsPUnk) {
  AM_MEDIA_TYPE source = TypeWithFormat("abcd", 4);
  CountedUnknown unknown;
  source.pUnk = &unknown;
  AM_MEDIA_TYPE copy = MediaTypeEmpty();
  ASSERT_EQ(MediaTypeCopy(&copy, &source), S_OK);
  EXPECT_NE(copy.pbFormat, source.pbFormat);
  EXPECT_EQ(std::memcmp(copy.pbFormat, "abcd", 4), 0);
  EXPECT_TRUE(IsEqualGUID(copy.majortype, MEDIATYPE_Video));
  EXPECT_EQ(unknown.count, 2);
  MediaTypeFree(&copy);
  EXPECT_EQ(unknown.count, 1);
  EXPECT_EQ(copy.cbFormat, 0u);
  EXPECT_EQ(copy.pUnk, nullptr);
  source.pUnk = nullptr;
  MediaTypeFree(&source);
}

TEST(MediaTypeTest, CopyWithoutFormatAllocatesNothing) {
  AM_MEDIA_TYPE source = MediaTypeEmpty();
  AM_MEDIA_TYPE copy = MediaTypeEmpty();
  FailingTaskAllocs failing(1);
  ASSERT_EQ(MediaTypeCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.pbFormat, source.pbFormat);
}

TEST(MediaTypeTest, FailedCopyLeavesAFreeableRecord) {
  AM_MEDIA_TYPE source = TypeWithFormat("abcd", 4);
  CountedUnknown unknown;
  source.pUnk = &unknown;
  AM_MEDIA_TYPE copy = MediaTypeEmpty();
  {
    FailingTaskAllocs failing(1);
    EXPECT_EQ(MediaTypeCopy(&copy, &source), E_OUTOFMEMORY);
  }
  EXPECT_EQ(copy.cbFormat, 0u);
  MediaTypeFree(&copy);
  EXPECT_EQ(unknown.count, 1) << "the failed copy took no reference, so freeing it must drop none";
  source.pUnk = nullptr;
  MediaTypeFree(&source);
}

TEST(MediaTypeTest, AssignToItselfKeepsTheBlock) {
  AM_MEDIA_TYPE type = TypeWithFormat("abcd", 4);
  BYTE* block = type.pbFormat;
  EXPECT_EQ(MediaTypeAssign(&type, &type), S_OK);
  EXPECT_EQ(type.pbFormat, block);
  EXPECT_EQ(std::memcmp(type.pbFormat, "abcd", 4), 0);
  MediaTypeFree(&type);
}

TEST(MediaTypeTest, AssignReplacesTheDestinationAndReportsFailure) {
  AM_MEDIA_TYPE source = TypeWithFormat("abcdef", 6);
  AM_MEDIA_TYPE destination = TypeWithFormat("xy", 2);
  ASSERT_EQ(MediaTypeAssign(&destination, &source), S_OK);
  EXPECT_EQ(destination.cbFormat, 6u);
  EXPECT_EQ(std::memcmp(destination.pbFormat, "abcdef", 6), 0);
  {
    FailingTaskAllocs failing(1);
    EXPECT_EQ(MediaTypeAssign(&destination, &source), E_OUTOFMEMORY);
  }
  EXPECT_EQ(destination.cbFormat, 0u);
  MediaTypeFree(&destination);
  MediaTypeFree(&source);
}

TEST(MediaTypeTest, AllocFormatOfTheCurrentSizeReturnsTheSameBlock) {
  AM_MEDIA_TYPE type = TypeWithFormat("abcd", 4);
  BYTE* block = type.pbFormat;
  FailingTaskAllocs failing(1);
  EXPECT_EQ(MediaTypeAllocFormat(&type, 4), block);
  PlatformFailTaskAllocs(0);
  MediaTypeFree(&type);
}

TEST(MediaTypeTest, FailedAllocFormatKeepsASmallerRequestOnTheOldBlock) {
  AM_MEDIA_TYPE type = TypeWithFormat("abcdefgh", 8);
  BYTE* block = type.pbFormat;
  {
    FailingTaskAllocs failing(2);
    EXPECT_EQ(MediaTypeAllocFormat(&type, 4), block);
    EXPECT_EQ(type.cbFormat, 8u);
    EXPECT_EQ(MediaTypeAllocFormat(&type, 16), nullptr);
    EXPECT_EQ(type.cbFormat, 8u);
  }
  EXPECT_FALSE([&] {
    FailingTaskAllocs failing(1);
    return MediaTypeSetFormat(&type, 32, "0123456789abcdef0123456789abcdef");
  }());
  MediaTypeFree(&type);
}

TEST(MediaTypeTest, AllocFormatOfZeroLeavesNoBlock) {
  AM_MEDIA_TYPE type = TypeWithFormat("abcd", 4);
  EXPECT_EQ(MediaTypeAllocFormat(&type, 0), nullptr);
  EXPECT_EQ(type.cbFormat, 0u);
  EXPECT_EQ(type.pbFormat, nullptr);
  EXPECT_TRUE(MediaTypeSetFormat(&type, 0, nullptr));
}

TEST(ReadFormatBlockTest, CopiesWhatTheBlockHoldsAndSaysWhetherItWasWhole) {
  struct Case {
    ULONG size;
    bool whole;
    DWORD expected;  // read over 0xAAAAAAAA
  };
  const Case cases[] = {{0, false, 0xAAAAAAAA}, {2, false, 0xAAAA0201}, {4, true, 0x04030201}, {6, true, 0x04030201}};
  for (const Case& c : cases) {
    AM_MEDIA_TYPE type = TypeWithFormat("\x01\x02\x03\x04\x05\x06", c.size);
    DWORD record = 0xAAAAAAAA;
    EXPECT_EQ(ReadFormatBlock(type, &record), c.whole) << c.size;
    EXPECT_EQ(record, c.expected) << c.size;
    MediaTypeFree(&type);
  }
}

TEST(MakeFourCCGuidTest, BuildsTheSubtypeOfAFourCCOrAWaveTag) {
  struct Case {
    DWORD value;
    GUID expected;
  };
  const Case cases[] = {
      {MAKEFOURCC('Y', 'V', '1', '2'), {0x32315659, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}},
      {0x50, {0x00000050, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}},
      // The published subtypes of this kind are the builder's results.
      {MAKEFOURCC('Y', 'U', 'Y', '2'), MEDIASUBTYPE_YUY2},
      {FOURCC_YV12, MEDIASUBTYPE_YV12},
      {WAVE_FORMAT_PCM, MEDIASUBTYPE_PCM},
  };
  for (const Case& c : cases) {
    GUID guid;
    MakeFourCCGuid(&guid, c.value);
    EXPECT_TRUE(IsEqualGUID(guid, c.expected)) << std::hex << c.value;
  }
}

}  // namespace
