#include <gtest/gtest.h>

#include "avi_test_streams.h"
#include "demuxer_harness.h"
#include "engine/base/media_type.h"
#include "platform/memory.h"

namespace {

// The reader of a host, and one that offers the split read as the built-in
// readers do: every packet check holds through both.
constexpr bool kReaderKinds[] = {false, true};

std::string ReaderKind(bool offersSplitRead) { return offersSplitRead ? "split read" : "host reader"; }

std::vector<int> StreamsOf(const std::vector<PacketCopy>& packets) {
  std::vector<int> order;
  for (const auto& p : packets) order.push_back(p.stream);
  return order;
}

TEST(AviDemuxerTest, DeliversChunksInFileOrderAndThenTheEndOnEveryCall) {
  const AviTestFile file = WriteTestAvi({TestVideo(3, 100, 2), TestAudio({400, 400})});
  DemuxerHarness h(file.bytes);
  ASSERT_EQ(h.Open(), S_OK);
  const auto packets = h.ReadAll();
  EXPECT_EQ(StreamsOf(packets), (std::vector<int>{0, 1, 0, 1, 0}));
  const AviStreamRecord& audio = StreamOf(h, 1);
  struct Expected {
    LONGLONG entry, start, end;
    int key, last;
  };
  const LONGLONG audioSecond = CMorvaParserAvi::GetEntryTime(1, audio, 400);
  const LONGLONG audioEnd = CMorvaParserAvi::GetEntryTime(2, audio, 800);
  const Expected expected[] = {{0, 0, 400000, 1, 0},
                               {0, 0, audioSecond, 1, 0},
                               {1, 400000, 800000, 0, 0},
                               {1, audioSecond, audioEnd, 1, 1},
                               {2, 800000, 1200000, 1, 1}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(packets[i].entry, expected[i].entry) << i;
    EXPECT_EQ(packets[i].start, expected[i].start) << i;
    EXPECT_EQ(packets[i].end, expected[i].end) << i;
    EXPECT_EQ(packets[i].key, expected[i].key) << i;
    EXPECT_EQ(packets[i].last, expected[i].last) << i;
  }
  EXPECT_EQ(packets[4].end, CMorvaParserAvi::GetEntryTime(3, StreamOf(h, 0), StreamOf(h, 0).totalBytes));
  EXPECT_EQ(packets[0].data, file.bytes.substr(static_cast<std::size_t>(file.chunkPositions[0][0] + 8), 100));
  for (int i = 0; i < 3; ++i) {
    ReadPacketResult r = h.Read();
    EXPECT_EQ(r.result, S_FALSE);
    EXPECT_EQ(r.packet.stream, -1);
    EXPECT_EQ(r.packet.data, nullptr);
  }
  EXPECT_EQ(h.demuxer().ReadPacket(nullptr), E_POINTER);
}

TEST(AviDemuxerTest, EqualOffsetsGoToTheLowerStreamFirst) {
  AviTestFile file = WriteTestAvi({TestVideo(1), TestVideo(1)}, {.idx1 = AviTestIdx1::kNone, .superIndexes = true});
  DemuxerHarness h(file.bytes);
  ASSERT_EQ(h.Open(), S_OK);
  // Point both streams' only entry at the same chunk.
  auto& second = const_cast<AviStreamRecord&>(StreamOf(h, 1));
  second.index[0].offset = StreamOf(h, 0).index[0].offset;
  EXPECT_EQ(StreamsOf(h.ReadAll()), (std::vector<int>{0, 1}));
}

TEST(AviDemuxerTest, ALoneTextChunkComesFirstAndAgainAfterEverySeek) {
  const std::vector<AviTestStream> streams = {TestVideo(4), TestText(1, "01tx")};
  DemuxerHarness h(WriteTestAvi(streams).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  EXPECT_EQ(StreamsOf(h.ReadAll()), (std::vector<int>{1, 0, 0, 0, 0}));
  ASSERT_EQ(h.demuxer().Seek(1200000, FALSE), S_OK);
  EXPECT_EQ(StreamsOf(h.ReadAll()), (std::vector<int>{1, 0}));

  DemuxerHarness two(WriteTestAvi({TestVideo(2), TestText(2, "01tx")}).bytes);
  ASSERT_EQ(two.Open(), S_OK);
  EXPECT_EQ(StreamsOf(two.ReadAll()), (std::vector<int>{0, 1, 0, 1}));
}

// The chunk is its stream's lost packet: it comes without data, with its
// entry's times, and the stream goes on with the next entry.
TEST(AviDemuxerTest, AChunkOfAnotherStreamIsLostAndSkipped) {
  AviTestFile file = WriteTestAvi({TestVideo(2), TestAudio({400})});
  file.bytes.replace(static_cast<std::size_t>(file.chunkPositions[0][0]), 2, "01");
  for (const bool split : kReaderKinds) {
    SCOPED_TRACE(ReaderKind(split));
    DemuxerHarness h(file.bytes, split);
    ASSERT_EQ(h.Open(), S_OK);
    ReadPacketResult r = h.Read();
    EXPECT_EQ(r.result, S_OK);
    EXPECT_EQ(r.packet.stream, 0);
    EXPECT_EQ(r.packet.entry, 0);
    EXPECT_EQ(r.packet.data, nullptr);
    EXPECT_EQ(r.packet.size, 0);
    EXPECT_LT(r.packet.start, r.packet.end);
    const std::vector<PacketCopy> rest = h.ReadAll();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].stream, 1);
    EXPECT_EQ(rest[1].stream, 0);
    EXPECT_EQ(rest[1].entry, 1);
  }
}

TEST(AviDemuxerTest, DamagedChunksAreLostPackets) {
  struct Case {
    const char* what;
    std::size_t at;
    std::string bytes;
  };
  // The lone text chunk of stream 1 is the first one read.
  const AviTestFile file = WriteTestAvi({TestVideo(2), TestText(1, "01tx")});
  const auto chunk = static_cast<std::size_t>(file.chunkPositions[1][0]);
  const Case cases[] = {{"zero id", chunk, std::string(4, '\0')}, {"size not in the index", chunk + 4, U32(99)}};
  for (const bool split : kReaderKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(ReaderKind(split) + ": " + c.what);
      std::string bytes = file.bytes;
      bytes.replace(c.at, c.bytes.size(), c.bytes);
      DemuxerHarness h(bytes, split);
      ASSERT_EQ(h.Open(), S_OK);
      ReadPacketResult r = h.Read();
      EXPECT_EQ(r.result, S_OK);
      EXPECT_EQ(r.packet.stream, 1);
      EXPECT_EQ(r.packet.data, nullptr);
      EXPECT_EQ(r.packet.size, 0);
      EXPECT_EQ(r.packet.last, 1);
    }
  }
}

TEST(AviDemuxerTest, AudioChunkSizesAreCheckedInWholeBlocks) {
  AviTestFile file = WriteTestAvi({TestAudio({1004, 500}, 4, "00wb")});
  // The chunk says 1002 bytes; the index entries lie 1004 bytes apart.
  file.bytes.replace(static_cast<std::size_t>(file.chunkPositions[0][0] + 4), 4, U32(1002));
  DemuxerHarness h(file.bytes);
  ASSERT_EQ(h.Open(), S_OK);
  ReadPacketResult r = h.Read();
  ASSERT_EQ(r.result, S_OK);
  EXPECT_EQ(r.packet.size, 1002);
  EXPECT_EQ(r.packet.key, 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.packet.data) % 32, 0u);
  _aligned_free(r.packet.data);
}

// Where the index's size is the chunk's (every stream but audio rounded to
// blocks), a packet is one read of its chunk header and payload, a split
// read when the reader offers one; chunks that follow each other need no
// repositioning. No read reaches past its chunk.
TEST(AviDemuxerTest, APacketIsOneReadOfItsChunkWhereTheIndexGivesTheSize) {
  const struct {
    const char* what;
    std::vector<AviTestStream> streams;
    AviTestLayout layout;
    std::size_t readsPerPacket;
    bool wholeChunks;  // header and payload in one read
    int positionSets;  // the seek's, then one per packet that does not follow the last
  } cases[] = {
      {"headers checked", {TestVideo(3, 100), TestAudio({400, 402}, 1)}, {}, 1, true, 2},
      {"odd sizes and pads", {TestVideo(3, 101)}, {}, 1, true, 4},
      {"audio in blocks of 4", {TestAudio({400, 400}, 4, "00wb")}, {}, 2, false, 2},
      {"payloads from a standard index", {TestVideo(3, 100)}, {.idx1 = AviTestIdx1::kNone, .superIndexes = true}, 1,
       false, 4},
  };
  for (const bool split : kReaderKinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(ReaderKind(split) + ": " + c.what);
      const AviTestFile file = WriteTestAvi(c.streams, c.layout);
      DemuxerHarness h(file.bytes, split);
      ASSERT_EQ(h.Open(), S_OK);
      h.reader().reads.clear();
      h.reader().positionSets = 0;
      ASSERT_EQ(h.demuxer().Seek(0, FALSE), S_OK);
      HRESULT end = S_OK;
      const std::vector<PacketCopy> packets = h.ReadAll(&end);
      EXPECT_EQ(end, S_FALSE);
      std::size_t chunks = 0;
      for (const AviTestStream& s : c.streams) chunks += s.chunks.size();
      ASSERT_EQ(packets.size(), chunks);
      EXPECT_EQ(h.reader().reads.size(), c.readsPerPacket * chunks);
      EXPECT_EQ(h.reader().positionSets, c.positionSets);
      for (const auto& read : h.reader().reads) {
        EXPECT_EQ(read.parts, split && c.wholeChunks ? 2 : 1);
        bool inAChunk = false;
        for (std::size_t s = 0; s < c.streams.size(); ++s) {
          for (std::size_t i = 0; i < c.streams[s].chunks.size(); ++i) {
            const long long start = file.chunkPositions[s][i];
            const long long end = start + 8 + static_cast<long long>(c.streams[s].chunks[i].size());
            inAChunk = inAChunk || (read.position >= start && read.position + read.bytes <= end);
          }
        }
        EXPECT_TRUE(inAChunk) << read.position << " " << read.bytes;
      }
      for (std::size_t i = 0; i < packets.size(); ++i) {
        const AviTestStream& s = c.streams[static_cast<std::size_t>(packets[i].stream)];
        EXPECT_EQ(packets[i].data, s.chunks[static_cast<std::size_t>(packets[i].entry)]) << i;
      }
    }
  }
}

// An idx1 size reaching past the end of the file: that packet is lost
// without a read past the end, and the packets before it are whole.
TEST(AviDemuxerTest, AChunkReachingPastTheEndOfTheFileIsLostWithoutReadingThere) {
  AviTestFile file = WriteTestAvi({TestVideo(3, 100)});
  const std::size_t lastLength = file.bytes.find("idx1") + 8 + 2 * 16 + 12;
  file.bytes.replace(lastLength, 4, U32(static_cast<unsigned long>(file.bytes.size())));
  for (const bool split : kReaderKinds) {
    SCOPED_TRACE(ReaderKind(split));
    DemuxerHarness h(file.bytes, split);
    ASSERT_EQ(h.Open(), S_OK);
    HRESULT end = S_OK;
    const std::vector<PacketCopy> packets = h.ReadAll(&end);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[1].data.size(), 100u);
    EXPECT_TRUE(packets[2].data.empty());
    EXPECT_EQ(end, S_FALSE);
    for (const auto& read : h.reader().reads) {
      EXPECT_LE(read.position + read.bytes, static_cast<long long>(file.bytes.size()));
    }
  }
}

TEST(AviDemuxerTest, APayloadBeyondTheEndOfTheFileIsLost) {
  AviTestFile file = WriteTestAvi({TestVideo(3)}, {.idx1 = AviTestIdx1::kNone, .superIndexes = true});
  // The standard index gives the last chunk a size reaching past the end.
  const std::size_t lastEntry = file.bytes.find("ix00") + 8 + 24 + 2 * 8;
  file.bytes.replace(lastEntry + 4, 4, U32(static_cast<unsigned long>(file.bytes.size())));
  DemuxerHarness h(file.bytes);
  ASSERT_EQ(h.Open(), S_OK);
  HRESULT end = S_OK;
  const std::vector<PacketCopy> packets = h.ReadAll(&end);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_TRUE(packets[2].data.empty());
  EXPECT_EQ(packets[2].last, 1);
  EXPECT_EQ(end, S_FALSE);
}

TEST(AviDemuxerTest, SeekByTimeResumesAtTheEarliestKeyChunk) {
  // Video key frames every 4 chunks, interleaved with audio.
  std::vector<int> audioSizes(8, 44100 / 25);  // 0.04 s each
  DemuxerHarness h(WriteTestAvi({TestVideo(8, 100, 4), TestAudio(audioSizes)}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  // 0.24 s is video frame 6, whose key frame is 4; audio chunk 6 lies after it.
  ASSERT_EQ(h.demuxer().Seek(2400000, FALSE), S_OK);
  const auto packets = h.ReadAll();
  ASSERT_GE(packets.size(), 2u);
  EXPECT_EQ(packets[0].stream, 0);
  EXPECT_EQ(packets[0].entry, 4);
  EXPECT_EQ(packets[1].stream, 1);
  EXPECT_EQ(packets[1].entry, 4);  // its first chunk after the key frame's
  for (LONGLONG t : {0LL, -5LL}) {
    ASSERT_EQ(h.demuxer().Seek(t, FALSE), S_OK);
    EXPECT_EQ(h.ReadAll().size(), 16u);
  }
}

TEST(AviDemuxerTest, SeekByFrameUsesTheFirstVideoStream) {
  AviTestStream video = TestVideo(6, 100, 3);
  video.chunkId = "01dc";
  DemuxerHarness h(WriteTestAvi({TestAudio({400, 400, 400}, 4, "00wb"), video}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  ASSERT_EQ(h.demuxer().Seek(4, TRUE), S_OK);
  const auto packets = h.ReadAll();
  // Only the low 32 bits of the position name the frame.
  ASSERT_EQ(h.demuxer().Seek((1LL << 32) + 4, TRUE), S_OK);
  EXPECT_EQ(h.ReadAll().size(), packets.size());
  // Frame 4's key frame is frame 3; the audio, which ends before 0.16 s,
  // resumes at its last chunk, and the video at its first chunk after it.
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[0].stream, 0);
  EXPECT_EQ(packets[0].entry, 2);
  EXPECT_EQ(packets[1].stream, 1);
  EXPECT_EQ(packets[1].entry, 2);

  DemuxerHarness audio(WriteTestAvi({TestAudio({400}, 4, "00wb")}).bytes);
  ASSERT_EQ(audio.Open(), S_OK);
  EXPECT_EQ(audio.demuxer().Seek(1, TRUE), E_FAIL);
}

TEST(AviDemuxerTest, MediaTypesOfVideoStreams) {
  struct Case {
    DWORD compression;
    WORD bits;
    GUID subtype;
  };
  GUID mpg1;
  MakeFourCCGuid(&mpg1, MAKEFOURCC('M', 'P', 'G', '1'));
  for (const Case& c : {Case{MAKEFOURCC('M', 'P', 'G', '1'), 24, mpg1}, Case{0, 1, MEDIASUBTYPE_RGB1},
                        Case{0, 4, MEDIASUBTYPE_RGB4}, Case{3, 8, MEDIASUBTYPE_RGB8}, Case{0, 16, MEDIASUBTYPE_RGB565},
                        Case{0, 24, MEDIASUBTYPE_RGB24}, Case{3, 32, MEDIASUBTYPE_ARGB32}, Case{0, 12, GUID_NULL}}) {
    AviTestStream video = TestVideo(2, 1000);
    video.format = BitmapFormat(32, 16, c.compression, c.bits) + "pal";
    video.scale = 1001;
    video.rate = 30000;
    DemuxerHarness h(WriteTestAvi({video}).bytes);
    ASSERT_EQ(h.Open(), S_OK);
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(h.demuxer().GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
    EXPECT_EQ(mt.subtype, c.subtype);
    EXPECT_EQ(mt.formattype, FORMAT_VideoInfo);
    ASSERT_EQ(mt.cbFormat, 48u + 43u);
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.pbFormat, sizeof(vih));
    EXPECT_EQ(vih.AvgTimePerFrame, 333666);
    EXPECT_EQ(vih.dwBitRate, static_cast<DWORD>(1000 * 8 * 10000000LL / 333666));
    EXPECT_EQ(vih.bmiHeader.biBitCount, c.bits);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mt.pbFormat) + 88, 3), "pal");
    EXPECT_EQ(mt.lSampleSize, 32u * 16u * 4u);
    EXPECT_EQ(mt.bFixedSizeSamples, TRUE);
    MediaTypeFree(&mt);
  }
}

TEST(AviDemuxerTest, MediaTypesOfAudioAndOtherStreams) {
  AviTestStream pcm = TestAudio({400}, 2, "00wb");
  pcm.format = WaveFormat(1, 2, 11025, 2, 16, false);  // a wrong nBlockAlign, no cbSize
  pcm.suggestedBufferSize = 1000;
  AviTestStream text = TestText(1, "01tx");
  DemuxerHarness h(WriteTestAvi({pcm, text}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(h.demuxer().GetMediaType(0, &mt), S_OK);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Audio);
  ASSERT_EQ(mt.cbFormat, 18u);
  WAVEFORMATEX wave;
  std::memcpy(&wave, mt.pbFormat, sizeof(wave));
  EXPECT_EQ(wave.nBlockAlign, 4);
  EXPECT_EQ(wave.cbSize, 0);
  EXPECT_EQ(mt.lSampleSize, 1500u);
  MediaTypeFree(&mt);

  mt = {};
  ASSERT_EQ(h.demuxer().GetMediaType(1, &mt), S_OK);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Text);
  EXPECT_EQ(mt.formattype, FORMAT_None);
  EXPECT_EQ(mt.lSampleSize, 0x100000u);
  EXPECT_EQ(mt.cbFormat, 0u);

  AM_MEDIA_TYPE beyond;
  std::memset(&beyond, 0x5A, sizeof(beyond));
  EXPECT_EQ(h.demuxer().GetMediaType(2, &beyond), S_FALSE);
  EXPECT_EQ(beyond.bFixedSizeSamples, TRUE);
  EXPECT_EQ(beyond.lSampleSize, 1u);
  EXPECT_EQ(beyond.pbFormat, nullptr);
  EXPECT_EQ(beyond.majortype, GUID_NULL);
  EXPECT_EQ(h.demuxer().GetMediaType(-1, &beyond), E_FAIL);
}

TEST(AviDemuxerTest, InfoAndDurations) {
  DemuxerHarness audioOnly(WriteTestAvi({TestAudio({44100, 44100}, 4, "00wb")}).bytes);
  ASSERT_EQ(audioOnly.Open(), S_OK);
  VideoInfo info{};
  info.width = 7;
  info.rate = 9;
  ASSERT_EQ(audioOnly.demuxer().GetInfo(&info), S_OK);
  EXPECT_EQ(info.width, 7);
  EXPECT_EQ(info.rate, 9u);
  EXPECT_EQ(info.audioSamplesPerSecond, 11025u);
  EXPECT_EQ(info.audioChannels, 2u);
  EXPECT_EQ(info.frameCount, 0);
  EXPECT_EQ(info.duration, 20000000);  // two seconds of 44100 bytes each

  // Refused for want of an index, the file still has a duration by its
  // main header.
  DemuxerHarness empty(WriteTestAvi({TestVideo(0)}, {.idx1 = AviTestIdx1::kNone, .totalFrames = 250}).bytes);
  ASSERT_EQ(empty.Open(), E_FAIL);
  EXPECT_EQ(empty.demuxer().GetDuration(FALSE), 100000000);
}

// A file in which no stream has an index entry has nothing to read: no idx1
// and no OpenDML index (an interrupted recording), an idx1 that names no
// stream of the file, or no stream at all. An index of one stream is enough.
TEST(AviDemuxerTest, AFileWithoutAnyIndexEntryIsRefused) {
  std::string foreignIdx1 = WriteTestAvi({TestVideo(3)}).bytes;
  const std::size_t idx1 = foreignIdx1.find("idx1") + 8;
  for (std::size_t e = 0; e < 3; ++e) foreignIdx1.replace(idx1 + e * 16, 2, "07");
  const std::string header = AviList("LIST", "hdrl", AviChunk("avih", std::string(56, '\0')));
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT opened;
  };
  const Case cases[] = {
      {"no index", WriteTestAvi({TestVideo(3), TestAudio({400})}, {.idx1 = AviTestIdx1::kNone}).bytes, E_FAIL},
      {"an idx1 of another stream", foreignIdx1, E_FAIL},
      {"no stream", AviList("RIFF", "AVI ", header + AviList("LIST", "movi", "")), E_FAIL},
      {"entries of the audio stream only", WriteTestAvi({TestVideo(0), TestAudio({400})}).bytes, S_OK},
  };
  for (const Case& c : cases) {
    DemuxerHarness h(c.bytes);
    EXPECT_EQ(h.Open(), c.opened) << c.what;
  }
}

TEST(AviDemuxerTest, SampleSizesOfVideoStreams) {
  struct Case {
    DWORD suggested;
    long width, height;
    ULONG sampleSize;
    BOOL fixed;
  };
  // The suggested size times 3 wraps in 32 bits before it is halved; a
  // size of 0 keeps the caller's lSampleSize and says the samples vary.
  const Case cases[] = {{0, 32, 16, 2048, TRUE}, {1000, 32, 16, 1500, TRUE}, {0x80000000u, 32, 16, 0x40000000u, TRUE},
                        {0, 0, 16, 77, FALSE}};
  for (const Case& c : cases) {
    AviTestStream video = TestVideo(1);
    video.format = BitmapFormat(c.width, c.height, MAKEFOURCC('M', 'P', 'G', '1'));
    video.suggestedBufferSize = c.suggested;
    video.rate = 0;  // no frame duration, so no bit rate either
    DemuxerHarness h(WriteTestAvi({video}).bytes);
    ASSERT_EQ(h.Open(), S_OK);
    AM_MEDIA_TYPE mt{};
    mt.lSampleSize = 77;
    mt.bFixedSizeSamples = 5;
    ASSERT_EQ(h.demuxer().GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(mt.lSampleSize, c.sampleSize) << c.suggested;
    EXPECT_EQ(mt.bFixedSizeSamples, c.fixed) << c.suggested;
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.pbFormat, sizeof(vih));
    EXPECT_EQ(vih.AvgTimePerFrame, 0);
    EXPECT_EQ(vih.dwBitRate, 0u);
    MediaTypeFree(&mt);
  }
}

TEST(AviDemuxerTest, ExtensibleAudioGetsThePcmSubtypeAndKeepsItsFormat) {
  AviTestStream audio = TestAudio({400}, 2, "00wb");
  audio.format = WaveFormat(0xFFFE, 2, 11025, 2, 16) + std::string(22, '\x7');
  audio.format.replace(16, 2, U16(22));  // cbSize
  DemuxerHarness h(WriteTestAvi({audio}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(h.demuxer().GetMediaType(0, &mt), S_OK);
  GUID pcm;
  MakeFourCCGuid(&pcm, 1);
  EXPECT_EQ(mt.subtype, pcm);
  ASSERT_EQ(mt.cbFormat, 40u);
  EXPECT_TRUE(std::memcmp(mt.pbFormat, audio.format.data(), 40) == 0);  // nBlockAlign 2 is not recomputed
  EXPECT_EQ(mt.lSampleSize, 2u * 11025u * 4u);
  MediaTypeFree(&mt);
}

TEST(AviDemuxerTest, MidiAndTextTypesKeepTheCallersFormatAndOtherKindsAreLeftAlone) {
  AviTestStream midi = TestText(2, "00mi"), text = TestText(2, "01tx"), other = TestText(2, "02xx");
  midi.type = MAKEFOURCC('m', 'i', 'd', 's');
  text.suggestedBufferSize = 10;
  other.type = MAKEFOURCC('i', 'a', 'v', 's');
  DemuxerHarness h(WriteTestAvi({midi, text, other}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  BYTE callersFormat[4] = {};
  struct Case {
    GUID majortype;
    ULONG sampleSize;
  };
  const Case cases[] = {{MEDIATYPE_Midi, 0x100000}, {MEDIATYPE_Text, 15}};
  for (int s = 0; s < 2; ++s) {
    AM_MEDIA_TYPE mt{};
    mt.subtype = MEDIATYPE_Video;
    mt.cbFormat = sizeof(callersFormat);
    mt.pbFormat = callersFormat;
    mt.bTemporalCompression = 3;
    ASSERT_EQ(h.demuxer().GetMediaType(s, &mt), S_OK);
    EXPECT_EQ(mt.majortype, cases[s].majortype) << s;
    EXPECT_EQ(mt.subtype, GUID_NULL) << s;
    EXPECT_EQ(mt.formattype, FORMAT_None) << s;
    EXPECT_EQ(mt.lSampleSize, cases[s].sampleSize) << s;
    EXPECT_EQ(mt.bFixedSizeSamples, TRUE) << s;
    EXPECT_EQ(mt.bTemporalCompression, 3) << s;
    EXPECT_EQ(mt.cbFormat, sizeof(callersFormat)) << s;
    EXPECT_EQ(mt.pbFormat, callersFormat) << s;
  }
  AM_MEDIA_TYPE untouched, before;
  std::memset(&untouched, 0x5A, sizeof(untouched));
  before = untouched;
  EXPECT_EQ(h.demuxer().GetMediaType(2, &untouched), S_OK);
  EXPECT_EQ(std::memcmp(&untouched, &before, sizeof(before)), 0);
}

TEST(AviDemuxerTest, InfoTakesTheLastStreamOfEachKindAndFramesOfTheFirstVideo) {
  AviTestStream first = TestVideo(3);
  AviTestStream second = TestVideo(5);
  second.format = BitmapFormat(320, -240, MAKEFOURCC('M', 'P', 'G', '1'));
  second.scale = 1001;
  second.rate = 30000;
  second.chunkId = "02dc";
  first.chunks[1].clear();  // an empty chunk is a frame all the same
  first.chunkId = "01dc";
  DemuxerHarness h(WriteTestAvi({TestAudio({400}, 4, "00wb"), first, second}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  VideoInfo info{};
  ASSERT_EQ(h.demuxer().GetInfo(&info), S_OK);
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, -240);
  EXPECT_EQ(info.rate, 30000u);
  EXPECT_EQ(info.scale, 1001u);
  EXPECT_EQ(info.frameCount, 3);
  EXPECT_EQ(h.demuxer().GetDuration(TRUE), 3);
  EXPECT_EQ(info.duration, CMorvaParserAvi::GetEntryTime(5, StreamOf(h, 2), 0));
}

TEST(AviDemuxerTest, MoreThanSixteenStreamsAreRefused) {
  std::vector<AviTestStream> streams;
  for (int s = 0; s < 17; ++s) {
    AviTestStream v = TestVideo(1);
    v.chunkId = (s < 10 ? "0" : "") + std::to_string(s) + "dc";
    streams.push_back(v);
  }
  DemuxerHarness h(WriteTestAvi(streams).bytes);
  EXPECT_EQ(h.Open(), E_FAIL);
  streams.pop_back();
  DemuxerHarness sixteen(WriteTestAvi(streams).bytes);
  EXPECT_EQ(sixteen.Open(), S_OK);
  EXPECT_EQ(sixteen.ReadAll().size(), 16u);
}

TEST(AviDemuxerTest, AnswersItsOwnInterfaceAndClosesTheReader) {
  DemuxerHarness h(WriteTestAvi({TestVideo(1)}).bytes);
  ASSERT_EQ(h.Open(), S_OK);
  void* out = nullptr;
  ASSERT_EQ(h.demuxer().QueryInterface(IID_IMorvaDemuxer, &out), S_OK);
  EXPECT_EQ(out, static_cast<IMorvaDemuxer*>(&h.demuxer()));
  static_cast<IMorvaDemuxer*>(out)->Release();
  EXPECT_EQ(h.demuxer().QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(h.demuxer().QueryInterface(IID_IMorvaVideo2, &out), E_NOINTERFACE);
  const int closes = h.reader().closes;
  EXPECT_EQ(h.demuxer().Close(), S_OK);
  EXPECT_EQ(h.reader().closes, closes + 1);
}

}  // namespace
