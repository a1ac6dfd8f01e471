#include "engine/avi/avx_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/avi/avx_key_table.h"
#include "support/memory_file_reader.h"

namespace {

// Over 5000 zero bytes, the inner reader handed on with its split read or
// without (as a host's reader is).
template <bool kWithSplitRead>
class AvxOverZeros : public ::testing::Test {
 protected:
  AvxOverZeros()
      : inner(new MemoryFileReader(std::string(5000, '\0'))),
        avx(new CAvxFileReader(inner, kWithSplitRead ? inner : nullptr)) {
    avx->AddRef();
    avx->Open(u"x");
  }
  ~AvxOverZeros() override { avx->Release(); }
  MemoryFileReader* inner;
  CAvxFileReader* avx;
};

using AvxFileReaderTest = AvxOverZeros<false>;
// Over an inner reader with the split read (as the built-in readers have).
using AvxSplitReadTest = AvxOverZeros<true>;

TEST_F(AvxFileReaderTest, DeciphersWithTheKeyOfEachPositionAndWraps) {
  // Over zero bytes the deciphered bytes are the key itself.
  BYTE buffer[50];
  avx->SetPosition(1000);
  ASSERT_EQ(avx->Read(buffer, 50), 50);
  for (int j = 0; j < 50; ++j) EXPECT_EQ(buffer[j], kAvxKeyTable[(1000 + j) % 1024]) << j;
  for (LONGLONG m : {1, 2, 4}) {
    avx->SetPosition(1024 * m);
    ASSERT_EQ(avx->Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], kAvxKeyTable[0]);
  }
}

TEST_F(AvxFileReaderTest, DeciphersOnlyTheBytesReturned) {
  BYTE buffer[8];
  std::memset(buffer, 0xAA, sizeof(buffer));
  avx->SetPosition(4997);
  ASSERT_EQ(avx->Read(buffer, 8), 3);
  EXPECT_EQ(buffer[2], kAvxKeyTable[4999 % 1024]);
  EXPECT_EQ(buffer[3], 0xAA);
  ASSERT_EQ(avx->Read(buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0xAA ^ 0xAA ^ kAvxKeyTable[4997 % 1024]);
}

TEST_F(AvxFileReaderTest, PositionsAndSizeAreTheInnerReaders) {
  EXPECT_EQ(avx->GetSize(), inner->GetSize());
  avx->SetPosition(77);
  EXPECT_EQ(avx->GetPosition(), 77);
  EXPECT_EQ(inner->GetPosition(), 77);
}

// Each part is deciphered with the key of its own file positions, the end
// of the file falling in either part; bytes not read stay as they were.
TEST_F(AvxSplitReadTest, DeciphersEachPartByItsFilePositions) {
  const struct {
    LONGLONG position;
    int firstBytes, secondBytes, got;
  } cases[] = {{1020, 6, 10, 16}, {4995, 3, 8, 5}, {4998, 3, 8, 2}, {5000, 3, 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    BYTE first[16], second[16];
    std::memset(first, 0xAA, sizeof(first));
    std::memset(second, 0xAA, sizeof(second));
    avx->SetPosition(c.position);
    ASSERT_EQ(avx->ReadSplit(first, c.firstBytes, second, c.secondBytes), c.got);
    for (int j = 0; j < 16; ++j) {
      const LONGLONG at = c.position + j;
      EXPECT_EQ(first[j], j < std::min(c.got, c.firstBytes) ? kAvxKeyTable[at % 1024] : 0xAA) << j;
      const LONGLONG inSecond = at + c.firstBytes;
      EXPECT_EQ(second[j], j < c.got - c.firstBytes ? kAvxKeyTable[inSecond % 1024] : 0xAA) << j;
    }
  }
  ASSERT_EQ(inner->reads.size(), 4u);
  for (const auto& read : inner->reads) EXPECT_EQ(read.parts, 2);
}

// Over a reader handed on without its split read (a host's), the split
// read reads nothing and never reaches the inner reader; no QueryInterface
// is answered either way.
TEST_F(AvxSplitReadTest, SplitsOnlyOverAnInnerReaderHandedOnWithItsSplitRead) {
  void* out = &out;
  EXPECT_EQ(avx->QueryInterface(IID_IUnknown, &out), E_NOTIMPL);
  EXPECT_EQ(out, &out);

  auto* host = new MemoryFileReader("abc");
  auto* overHost = new CAvxFileReader(host, nullptr);
  overHost->AddRef();
  overHost->Open(u"x");
  BYTE buffer[2];
  EXPECT_EQ(overHost->ReadSplit(buffer, 1, buffer + 1, 1), 0);
  EXPECT_TRUE(host->reads.empty());
  overHost->Release();
}

TEST(AvxFileReaderLifetimeTest, HoldsItsInnerReaderAndClosesAndReleasesItAtTheEnd) {
  auto* inner = new MemoryFileReader("abc");
  inner->AddRef();
  auto* avx = new CAvxFileReader(inner, nullptr);
  avx->AddRef();
  EXPECT_EQ(inner->AddRef(), 3u);
  inner->Release();
  EXPECT_EQ(avx->Release(), 0u);
  EXPECT_EQ(inner->closes, 1);
  EXPECT_EQ(inner->Release(), 0u);
}

// A host reader is free to report a position below 0 (its own failure
// value, say); the key index must stay inside the table.
class NegativePositionReader final : public PlainRefCounted<IMorvaVideoFileReader> {
 public:
  HRESULT STDMETHODCALLTYPE Open(const WCHAR*) override { return S_OK; }
  void STDMETHODCALLTYPE Close() override {}
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override {
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return bytes;
  }
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override { return offset; }
  LONGLONG STDMETHODCALLTYPE GetPosition() override { return -1; }
  LONGLONG STDMETHODCALLTYPE GetSize() override { return 0; }
};

TEST(AvxFileReaderLifetimeTest, ANegativeInnerPositionStillPicksAKeyByteOfTheTable) {
  auto* avx = new CAvxFileReader(new NegativePositionReader(), nullptr);
  avx->AddRef();
  BYTE buffer[3];
  ASSERT_EQ(avx->Read(buffer, 3), 3);
  EXPECT_EQ(buffer[0], kAvxKeyTable[1023]);
  EXPECT_EQ(buffer[1], kAvxKeyTable[0]);
  EXPECT_EQ(buffer[2], kAvxKeyTable[1]);
  avx->Release();
}

BOOL HeaderTest(const char plain[13]) {
  BYTE header[12];
  for (int i = 0; i < 12; ++i) header[i] = static_cast<BYTE>(plain[i]) ^ kAvxKeyTable[i];
  return CAvxFileReader::IsEncipheredHeader(header);
}

TEST(AvxHeaderTest, RecognisesOnlyAnEncipheredRiffAviHeader) {
  EXPECT_TRUE(HeaderTest("RIFF\x12\x34\x56\x78" "AVI "));
  EXPECT_FALSE(HeaderTest("RIFF\x12\x34\x56\x78" "AVIX"));
  EXPECT_FALSE(HeaderTest("RIFX\x12\x34\x56\x78" "AVI "));
  BYTE plain[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
  EXPECT_FALSE(CAvxFileReader::IsEncipheredHeader(plain));
}

}  // namespace
