#include "engine/avi/avi_parser.h"

#include <gtest/gtest.h>

#include "avi_test_streams.h"
#include "demuxer_harness.h"
#include "support/avx_encipher.h"

namespace {

std::string TwoStreamFile(const AviTestLayout& layout = {}) {
  return WriteTestAvi({TestVideo(3), TestAudio({1000, 1000})}, layout).bytes;
}

// The parser alone: the demultiplexer also refuses a file without any
// index entry, which many of these walks leave.
HRESULT OpenBytes(const std::string& bytes) {
  auto* reader = new MemoryFileReader(bytes);
  reader->AddRef();
  HRESULT opened = E_FAIL;
  {
    CMorvaParserAvi parser(reader);
    opened = parser.Open(u"memory.avi");
  }
  reader->Release();
  return opened;
}

TEST(AviParserTest, RefusesWhatIsNoRiffAviFile) {
  EXPECT_EQ(OpenBytes(""), E_FAIL);
  EXPECT_EQ(OpenBytes("RIFF\4\0\0\0WAVE"), E_FAIL);
  std::string notAvi = TwoStreamFile();
  notAvi[8] = 'W';
  EXPECT_EQ(OpenBytes(notAvi), E_FAIL);
  // A header list without any "movi" list has nothing to play.
  const std::string header = AviList("LIST", "hdrl", AviChunk("avih", std::string(56, '\0')));
  EXPECT_EQ(OpenBytes(AviList("RIFF", "AVI ", header)), E_FAIL);
  EXPECT_EQ(OpenBytes(AviList("RIFF", "AVI ", header + AviList("LIST", "movi", ""))), S_OK);
}

TEST(AviParserTest, AcceptsAnAvixFormAsAPlainHeaderAndTheEncipheredVariant) {
  std::string avix = TwoStreamFile();
  avix.replace(8, 4, "AVIX");
  EXPECT_EQ(OpenBytes(avix), S_OK);
  EXPECT_EQ(OpenBytes(EncipherAvx(TwoStreamFile())), S_OK);
}

TEST(AviParserTest, ReaderOpenFailureIsReturnedUnchanged) {
  DemuxerHarness h(TwoStreamFile());
  h.reader().openResult = static_cast<HRESULT>(0x80070002u);
  EXPECT_EQ(h.Open(), static_cast<HRESULT>(0x80070002u));
  EXPECT_EQ(h.reader().closes, 1);  // Close comes before every Open
}

TEST(AviParserTest, StreamCountOfTheMainHeaderMustMatchUnlessZero) {
  struct Case {
    long declared;
    HRESULT expected;
  };
  for (const Case& c : {Case{0, S_OK}, Case{2, S_OK}, Case{3, E_FAIL}, Case{1, E_FAIL}}) {
    AviTestLayout layout;
    layout.declaredStreams = c.declared;
    DemuxerHarness h(TwoStreamFile(layout));
    EXPECT_EQ(h.Open(), c.expected) << c.declared;
    if (c.expected == S_OK) {
      EXPECT_EQ(h.parser().MainHeader().dwStreams, 2u);
    }
  }
}

TEST(AviParserTest, RecordsEveryMoviListInFileOrderWithoutEnteringThem) {
  AviTestLayout layout;
  layout.extensions = 2;
  layout.superIndexes = true;
  const AviTestFile file = WriteTestAvi({TestVideo(6), TestAudio({400, 400, 400})}, layout);
  DemuxerHarness h(file.bytes);
  ASSERT_EQ(h.Open(), S_OK);
  ASSERT_EQ(h.parser().MoviCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(h.parser().MoviPosition(i), file.moviPositions[i]);
  // A stray strh inside a movi list would have made a third stream.
  EXPECT_EQ(h.parser().StreamCount(), 2);
}

TEST(AviParserTest, SkipsPadsJunkAndUnknownListsAndKeepsNames) {
  AviTestStream video = TestVideo(2);
  video.name = "odd";  // 3 bytes, then a pad byte
  std::string bytes = WriteTestAvi({video}).bytes;
  // A JUNK chunk of odd size and an INFO list go in front of the movi list.
  const std::string extra = AviChunk("JUNK", "12345") + AviList("LIST", "INFO", AviChunk("ISFT", "x"));
  const std::size_t movi = bytes.find("movi") - 8;
  bytes.insert(movi, extra);
  const unsigned long riff = static_cast<unsigned long>(bytes.size() - 8);
  bytes.replace(4, 4, U32(riff));
  // idx1 offsets are relative to movi and stay valid.
  DemuxerHarness h(bytes);
  ASSERT_EQ(h.Open(), S_OK);
  EXPECT_EQ(std::string(StreamOf(h, 0).name.data(), StreamOf(h, 0).name.size()), "odd");
  EXPECT_EQ(h.ReadAll().size(), 2u);
}

TEST(AviParserTest, TruncatedMoviListStillOpensButAMissingIdx1HeaderFails) {
  const AviTestFile file = WriteTestAvi({TestVideo(4)}, {.idx1 = AviTestIdx1::kNone});
  EXPECT_EQ(OpenBytes(file.bytes.substr(0, static_cast<std::size_t>(file.chunkPositions[0][2]))), S_OK);
  const AviTestFile indexed = WriteTestAvi({TestVideo(4)});
  EXPECT_EQ(OpenBytes(indexed.bytes.substr(0, static_cast<std::size_t>(indexed.chunkPositions[0][2]))), E_FAIL);
}

TEST(AviParserTest, ZeroChunkIdFailsTheWalk) {
  std::string bytes = TwoStreamFile();
  const std::size_t strh = bytes.find("strh");
  bytes.replace(strh, 4, std::string(4, '\0'));
  EXPECT_EQ(OpenBytes(bytes), E_FAIL);
}

TEST(AviParserTest, ListsNestedBeyondTheBoundAreRefused) {
  auto nested = [](int depth) {
    std::string inner = AviChunk("JUNK", "x");
    for (int i = 0; i < depth; ++i) inner = AviList("LIST", "deep", inner);
    std::string body = inner + AviList("LIST", "movi", "");
    return AviList("RIFF", "AVI ", body);
  };
  EXPECT_EQ(OpenBytes(nested(CMorvaParserAvi::kMaxListDepth - 1)), S_OK);
  EXPECT_EQ(OpenBytes(nested(CMorvaParserAvi::kMaxListDepth + 1)), E_FAIL);
}

TEST(AviParserTest, VideoAndAudioFormatsTooShortToReadAreRefused) {
  AviTestStream video = TestVideo(1);
  video.format.resize(20);
  EXPECT_EQ(OpenBytes(WriteTestAvi({video}).bytes), E_FAIL);
  AviTestStream audio = TestAudio({4});
  audio.format.resize(14);
  EXPECT_EQ(OpenBytes(WriteTestAvi({audio}).bytes), E_FAIL);
  audio.format = WaveFormat(1, 2, 11025, 4, 16, false);  // 16 bytes is a whole PCM format
  EXPECT_EQ(OpenBytes(WriteTestAvi({audio}).bytes), S_OK);
}

// A tiny file that claims huge payloads must not make the parser allocate
// them: each size is refused against what is left of the file.
TEST(AviParserTest, SizesBeyondTheFileAreRefusedBeforeAllocation) {
  for (const char* id : {"strf", "strn", "indx", "idx1"}) {
    const std::string hostile = AviList("RIFF", "AVI ", AviList("LIST", "movi", "") + id + U32(0xFFFFFFF0ul));
    EXPECT_EQ(OpenBytes(hostile), E_FAIL) << id;
  }
}

TEST(AviParserTest, Mp3TimingIsFixedOnlyWhenTheRateIsWrong) {
  for (DWORD rate : {16000u, 44100u}) {
    AviTestStream mp3 = TestAudio({1152}, 4, "00wb");
    mp3.format = WaveFormat(0x55, 2, 44100, 1152, 0);
    mp3.scale = 1;
    mp3.rate = rate;
    DemuxerHarness h(WriteTestAvi({mp3}).bytes);
    ASSERT_EQ(h.Open(), S_OK);
    EXPECT_EQ(StreamOf(h, 0).header.dwScale, rate == 44100 ? 1u : 1152u);
    EXPECT_EQ(StreamOf(h, 0).header.dwRate, 44100u);
  }
}

TEST(AviParserTest, AlignAudioSizeRoundsUpToWholeBlocksOfAudioOnly) {
  AviStreamRecord audio, video;
  audio.header.fccType = MAKEFOURCC('a', 'u', 'd', 's');
  const std::string wave1152 = WaveFormat(0x55, 2, 44100, 1152, 0), wave0 = WaveFormat(1, 2, 44100, 0, 16);
  ASSERT_TRUE(audio.format.Allocate(wave1152.size()));
  std::memcpy(audio.format.data(), wave1152.data(), wave1152.size());
  EXPECT_EQ(CMorvaParserAvi::AlignAudioSize(1000, audio), 1152u);
  std::memcpy(audio.format.data(), wave0.data(), wave0.size());
  EXPECT_EQ(CMorvaParserAvi::AlignAudioSize(1000, audio), 0u);
  video.header.fccType = MAKEFOURCC('v', 'i', 'd', 's');
  EXPECT_EQ(CMorvaParserAvi::AlignAudioSize(1000, video), 1000u);
}

TEST(AviParserTest, MakesItsOwnReaderWhenGivenNone) {
  CMorvaParserAvi parser(nullptr);
  ASSERT_NE(parser.Reader(), nullptr);
  EXPECT_EQ(parser.Open(u"/nonexistent/movie.avi"), E_FAIL);
}

}  // namespace
