#include <gtest/gtest.h>

#include "avi_test_streams.h"
#include "demuxer_harness.h"

namespace {

struct Built {
  std::unique_ptr<DemuxerHarness> h;
  AviTestFile file;
};

Built Open(const std::vector<AviTestStream>& streams, const AviTestLayout& layout = {}) {
  Built b{nullptr, WriteTestAvi(streams, layout)};
  b.h = std::make_unique<DemuxerHarness>(b.file.bytes);
  EXPECT_EQ(b.h->Open(), S_OK);
  return b;
}

TEST(AviIndexTest, OpenDmlEntriesStartAtThePayloadOrAtTheHeaderWhenIdx1IsThereToo) {
  for (AviTestIdx1 idx1 : {AviTestIdx1::kNone, AviTestIdx1::kRelative}) {
    Built b = Open({TestVideo(4), TestAudio({400, 402})}, {.idx1 = idx1, .superIndexes = true, .extensions = 1});
    const bool checked = idx1 != AviTestIdx1::kNone;
    for (int s = 0; s < 2; ++s) {
      const AviStreamRecord& r = StreamOf(*b.h, s);
      ASSERT_EQ(r.EntryCount(), b.file.chunkPositions[s].size());
      for (std::size_t i = 0; i < r.EntryCount(); ++i) {
        EXPECT_EQ(r.index[i].offset, b.file.chunkPositions[s][i] + (checked ? 0 : 8));
        EXPECT_EQ(r.index[i].ChecksHeader(), checked);
      }
    }
    EXPECT_EQ(b.h->ReadAll().size(), 6u);
  }
}

TEST(AviIndexTest, OpenDmlKeyFlagIsTheHighBitExceptForAudio) {
  AviTestStream video = TestVideo(4, 100, 2);
  AviTestStream audio = TestAudio({400, 400});
  audio.keys = {false, false};
  Built b = Open({video, audio}, {.idx1 = AviTestIdx1::kNone, .superIndexes = true});
  const AviStreamRecord& v = StreamOf(*b.h, 0);
  EXPECT_TRUE(v.index[0].IsKey());
  EXPECT_FALSE(v.index[1].IsKey());
  EXPECT_EQ(v.index[1].size, 100u);  // the flag is not part of the size
  EXPECT_TRUE(StreamOf(*b.h, 1).index[1].IsKey());
}

TEST(AviIndexTest, ASuperIndexInOnlyOneStreamFallsBackToIdx1OrToNothing) {
  for (AviTestIdx1 idx1 : {AviTestIdx1::kRelative, AviTestIdx1::kNone}) {
    AviTestFile file = WriteTestAvi({TestVideo(3), TestAudio({400})}, {.idx1 = idx1, .superIndexes = true});
    // Emptying the audio stream's super index leaves only the video one.
    const std::size_t second = file.bytes.find("indx", file.bytes.find("indx") + 4);
    file.bytes.replace(second + 8 + 4, 4, U32(0));
    DemuxerHarness h(file.bytes);
    // Without any index entry the file is refused.
    EXPECT_EQ(h.Open(), idx1 == AviTestIdx1::kNone ? E_FAIL : S_OK);
    EXPECT_EQ(StreamOf(h, 0).EntryCount(), idx1 == AviTestIdx1::kNone ? 0u : 3u);
  }
}

// Nothing of such a file can be read, so the demultiplexer refuses it; the
// parser's records stay for what is asked of them.
TEST(AviIndexTest, BrokenOpenDmlIndexesLeaveEveryIndexEmptyAndTheFileRefused) {
  const AviTestFile file =
      WriteTestAvi({TestVideo(3)}, {.idx1 = AviTestIdx1::kNone, .superIndexes = true, .totalFrames = 250});
  const std::size_t ix = file.bytes.find("ix00");
  const std::size_t superEntry = file.bytes.find("indx") + 8 + 24;
  struct Case {
    const char* what;
    std::size_t at;
    std::string bytes;
  };
  const Case cases[] = {
      {"more entries than the standard index holds", ix + 12, U32(1000)},
      {"more entries than the super index holds", superEntry - 24 + 4, U32(2)},
      {"a standard index beyond the end of the file", superEntry, U64(file.bytes.size() + 100)},
      {"a standard index chunk too small for its entries", superEntry + 8, U32(40)},
  };
  for (const Case& c : cases) {
    std::string bytes = file.bytes;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    DemuxerHarness h(bytes);
    ASSERT_EQ(h.Open(), E_FAIL) << c.what;
    EXPECT_EQ(StreamOf(h, 0).EntryCount(), 0u) << c.what;
    EXPECT_EQ(h.Read().result, S_FALSE) << c.what;
    EXPECT_EQ(h.demuxer().GetDuration(FALSE), 250LL * 40000 * 10) << c.what;
  }
}

TEST(AviIndexTest, Idx1OffsetsAreRelativeToMoviOrAbsoluteWhenTheProbeSaysSo) {
  for (AviTestIdx1 idx1 : {AviTestIdx1::kRelative, AviTestIdx1::kAbsolute}) {
    Built b = Open({TestVideo(3), TestAudio({400, 400})}, {.idx1 = idx1});
    for (int s = 0; s < 2; ++s) {
      const AviStreamRecord& r = StreamOf(*b.h, s);
      for (std::size_t i = 0; i < r.EntryCount(); ++i) EXPECT_EQ(r.index[i].offset, b.file.chunkPositions[s][i]);
    }
    EXPECT_EQ(b.h->ReadAll().size(), 5u);
  }
}

unsigned long LoadU32(const std::string& bytes, std::size_t at) {
  unsigned long value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void AddToU32(std::string& bytes, std::size_t at, unsigned long add) {
  bytes.replace(at, 4, U32(LoadU32(bytes, at) + add));
}

// Relative idx1 offsets that exceed the movi list's own position: the probe
// finds the first chunk's id at base + offset and keeps the relative base.
TEST(AviIndexTest, RelativeIdx1OffsetsBeyondTheMoviPositionPassTheProbe) {
  const AviTestFile file = WriteTestAvi({TestVideo(3), TestAudio({400, 400})});
  const auto movi = static_cast<std::size_t>(file.moviPositions[0]);
  const std::string junk = AviChunk("JUNK", std::string(1000, '\0'));
  std::string bytes = file.bytes;
  bytes.insert(movi + 12, junk);
  AddToU32(bytes, 4, junk.size());
  AddToU32(bytes, movi + 4, junk.size());
  const std::size_t idx1 = bytes.find("idx1", movi + 12 + junk.size());
  const std::size_t entries = LoadU32(bytes, idx1 + 4) / 16;
  for (std::size_t e = 0; e < entries; ++e) AddToU32(bytes, idx1 + 8 + e * 16 + 8, junk.size());
  ASSERT_GT(LoadU32(bytes, idx1 + 8 + 8), movi + 8);

  DemuxerHarness h(bytes);
  ASSERT_EQ(h.Open(), S_OK);
  for (int s = 0; s < 2; ++s) {
    const AviStreamRecord& r = StreamOf(h, s);
    ASSERT_EQ(r.EntryCount(), file.chunkPositions[s].size());
    for (std::size_t i = 0; i < r.EntryCount(); ++i) {
      EXPECT_EQ(r.index[i].offset, file.chunkPositions[s][i] + static_cast<long long>(junk.size()));
    }
  }
  HRESULT end = S_OK;
  EXPECT_EQ(h.ReadAll(&end).size(), 5u);
  EXPECT_EQ(end, S_FALSE);
}

TEST(AviIndexTest, FirstIdx1EntryOfAStreamIsAKeyAndAudioIsAlwaysKey) {
  AviTestStream video = TestVideo(3);
  video.keys = {false, false, true};
  AviTestStream audio = TestAudio({400, 400});
  audio.keys = {false, false};
  Built b = Open({video, audio});
  EXPECT_TRUE(StreamOf(*b.h, 0).index[0].IsKey());
  EXPECT_FALSE(StreamOf(*b.h, 0).index[1].IsKey());
  EXPECT_TRUE(StreamOf(*b.h, 1).index[1].IsKey());
}

TEST(AviIndexTest, EntriesSharingAnOffsetWithTheNextCarryNoHeaderCheck) {
  AviTestFile file = WriteTestAvi({TestVideo(3)});
  // Give entry 1 the offset of entry 0: entry 0 is then read without a check.
  const std::size_t idx1 = file.bytes.find("idx1") + 8;
  file.bytes.replace(idx1 + 16 + 8, 4, file.bytes.substr(idx1 + 8, 4));
  DemuxerHarness h(file.bytes);
  ASSERT_EQ(h.Open(), S_OK);
  EXPECT_FALSE(StreamOf(h, 0).index[0].ChecksHeader());
  EXPECT_TRUE(StreamOf(h, 0).index[1].ChecksHeader());
  EXPECT_TRUE(StreamOf(h, 0).index[2].ChecksHeader());
}

TEST(AviIndexTest, AudioPositionsAddWholeBlocks) {
  Built b = Open({TestAudio({1000, 1002, 998}, 4, "00wb")});
  const AviStreamRecord& r = StreamOf(*b.h, 0);
  ASSERT_EQ(r.EntryCount(), 3u);
  EXPECT_EQ(r.index[0].Position(), 0u);
  EXPECT_EQ(r.index[1].Position(), 1000u);
  EXPECT_EQ(r.index[2].Position(), 2004u);
  EXPECT_EQ(r.totalBytes, 3004u);
}

AviStreamRecord VideoRecord(DWORD scale, DWORD rate, int entries, int keyEvery = 1) {
  AviStreamRecord r;
  r.header.fccType = MAKEFOURCC('v', 'i', 'd', 's');
  r.header.dwScale = scale;
  r.header.dwRate = rate;
  EXPECT_TRUE(r.index.Allocate(static_cast<std::size_t>(entries)));
  for (int i = 0; i < entries; ++i) r.index[static_cast<std::size_t>(i)].positionAndFlags = (i % keyEvery == 0) ? 1 : 0;
  return r;
}

TEST(AviTimeTest, SinglePrecisionFactorsGiveTheseTimesAndEntries) {
  struct Case {
    DWORD scale, rate, entry;
    LONGLONG time;
    LONG found;
  };
  const Case cases[] = {{1, 25, 25, 10000000, 25}, {1, 25, 1000, 399999991, 999},
                        {1001, 30000, 1, 333667, 1}, {1001, 30000, 25, 8341666, 24}};
  for (const Case& c : cases) {
    const AviStreamRecord r = VideoRecord(c.scale, c.rate, 2000);
    EXPECT_EQ(CMorvaParserAvi::GetEntryTime(c.entry, r, 0), c.time) << c.scale << "/" << c.rate << " #" << c.entry;
    EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, c.time), c.found) << c.time;
  }
}

TEST(AviTimeTest, FindingClampsToTheLastEntryAndFallsBackToKeyZero) {
  const AviStreamRecord r = VideoRecord(1, 25, 10, 100);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, 1000000000), 9);
  EXPECT_EQ(CMorvaParserAvi::FindKeyEntryAtTime(3000000, r), 0);
  const AviStreamRecord empty = VideoRecord(1, 25, 0);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(empty, 1000), -1);
  EXPECT_EQ(CMorvaParserAvi::FindKeyEntryAtTime(1000, empty), -1);
  const AviStreamRecord keys = VideoRecord(1, 25, 10, 4);
  EXPECT_EQ(CMorvaParserAvi::FindKeyEntryAtTime(3000000, keys), 4);  // entry 7 -> key 4
}

TEST(AviTimeTest, HugeValuesSaturateInsteadOfOverflowing) {
  const AviStreamRecord r = VideoRecord(0xFFFFFFFFu, 1, 1);
  EXPECT_GT(CMorvaParserAvi::GetEntryTime(0xFFFFFFFFu, r, 0), 0);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(VideoRecord(1, 0xFFFFFFFFu, 3), LLONG_MAX), 2);
}

TEST(AviTimeTest, AudioEntriesAreFoundByBytePosition) {
  Built b = Open({TestAudio({1000, 1002, 998}, 4, "00wb")});
  const AviStreamRecord& r = StreamOf(*b.h, 0);
  // 44100 bytes per second: byte 1000 starts at 1000/44100 s.
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, 0), 0);
  // An entry's rounded start time lies a fraction of a byte before it.
  const LONGLONG second = CMorvaParserAvi::GetEntryTime(1, r, 1000);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, second), 0);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, second + 1), 1);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, -10000000), -1);
  EXPECT_EQ(CMorvaParserAvi::FindEntryAtTime(r, 100000000), 2);
}

}  // namespace
