// Packets through the split read of the built-in and the enciphered readers
// equal those a host's reader gets, at one call per packet.
#include <gtest/gtest.h>
#include <unistd.h>

#include "avi_test_streams.h"
#include "demuxer_harness.h"
#include "engine/avi/win32_file_reader.h"
#include "platform/wide_string.h"
#include "support/avx_encipher.h"
#include "support/temp_file.h"

namespace {

// The built-in reader, counting the reads that reach it.
class CountingFileReader final : public CWin32FileReader {
 public:
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override {
    ++reads;
    return CWin32FileReader::Read(buffer, bytes);
  }
  int STDMETHODCALLTYPE ReadSplit(void* first, int firstBytes, void* second, int secondBytes) override {
    ++splitReads;
    return CWin32FileReader::ReadSplit(first, firstBytes, second, secondBytes);
  }

  int reads = 0;
  int splitReads = 0;
};

// A demultiplexer over a counting built-in reader of a file holding `bytes`.
class BuiltInReaderDemuxer {
 public:
  explicit BuiltInReaderDemuxer(const std::string& bytes)
      : file_(bytes, ".avi"), reader_(new CountingFileReader()), demuxer_(CreateMorvaDemuxerAvi(reader_, reader_)) {
    reader_->AddRef();
    demuxer_->AddRef();
  }
  ~BuiltInReaderDemuxer() {
    demuxer_->Release();
    reader_->Release();
  }
  BuiltInReaderDemuxer(const BuiltInReaderDemuxer&) = delete;
  BuiltInReaderDemuxer& operator=(const BuiltInReaderDemuxer&) = delete;

  HRESULT Open() { return demuxer_->Open(Utf8ToWide(file_.path()).c_str()); }
  const std::string& path() const { return file_.path(); }
  IMorvaDemuxer& demuxer() { return *demuxer_; }
  CountingFileReader& reader() { return *reader_; }

 private:
  TempFile file_;
  CountingFileReader* reader_;
  IMorvaDemuxer* demuxer_;
};

// Video with checked headers, odd sizes and pads, and byte-aligned audio:
// every chunk is read whole.
AviTestFile WholeChunkFile() { return WriteTestAvi({TestVideo(4, 301, 2), TestAudio({400, 401, 402}, 1)}); }

std::vector<PacketCopy> HostReaderPackets(const std::string& bytes) {
  DemuxerHarness h(bytes);
  EXPECT_EQ(h.Open(), S_OK);
  return h.ReadAll();
}

TEST(SplitReadTest, TheBuiltInReaderTakesEachPacketInOneSplitRead) {
  const std::string plain = WholeChunkFile().bytes;
  const std::vector<PacketCopy> expected = HostReaderPackets(plain);
  ASSERT_EQ(expected.size(), 7u);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"plain", plain}, {"enciphered", EncipherAvx(plain)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltInReaderDemuxer d(c.bytes);
    ASSERT_EQ(d.Open(), S_OK);
    const int readsAtOpen = d.reader().reads;
    HRESULT end = S_OK;
    EXPECT_EQ(ReadAllPackets(d.demuxer(), &end), expected);
    EXPECT_EQ(end, S_FALSE);
    EXPECT_EQ(d.reader().reads, readsAtOpen);
    EXPECT_EQ(d.reader().splitReads, 7);
  }
}

TEST(SplitReadTest, TheEncipheredReaderDeciphersBothPartsOfEverySplitRead) {
  const AviTestFile file = WholeChunkFile();
  DemuxerHarness h(EncipherAvx(file.bytes), true);
  ASSERT_EQ(h.Open(), S_OK);
  h.reader().reads.clear();
  EXPECT_EQ(h.ReadAll(), HostReaderPackets(file.bytes));
  ASSERT_EQ(h.reader().reads.size(), 7u);
  for (const auto& read : h.reader().reads) EXPECT_EQ(read.parts, 2);
}

// A file that shrinks after Open: the split read comes back short and is
// made once more; the chunk is then lost. The next chunk cannot be read
// either: the reader has failed, and each call fails, empty, on that entry.
TEST(SplitReadTest, AShortSplitReadIsMadeAgainThenTheChunkIsLostAndTheNextOneFails) {
  const AviTestFile file = WholeChunkFile();
  BuiltInReaderDemuxer d(file.bytes);
  ASSERT_EQ(d.Open(), S_OK);
  const auto cut = static_cast<off_t>(file.chunkPositions[0][0] + 8 + 100);
  ASSERT_EQ(truncate(d.path().c_str(), cut), 0);
  ReadPacketResult lost = ReadOnePacket(d.demuxer());
  EXPECT_EQ(lost.result, S_OK);
  EXPECT_EQ(lost.packet.entry, 0);
  EXPECT_EQ(lost.packet.data, nullptr);
  EXPECT_EQ(d.reader().splitReads, 2);
  for (int i = 0; i < 2; ++i) {
    ReadPacketResult r = ReadOnePacket(d.demuxer());
    EXPECT_EQ(r.result, E_FAIL);
    const MediaPacket cleared{};
    EXPECT_EQ(std::memcmp(&r.packet, &cleared, sizeof(cleared)), 0);
  }
  EXPECT_EQ(d.reader().splitReads, 6);
}

}  // namespace
