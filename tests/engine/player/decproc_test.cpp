#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/table/core_component_table_filling.h"
#include "engine/base/module_startup.h"
#include "engine/base/module_startup_test_hooks.h"
#include "engine/player/audio_decproc.h"
#include "engine/player/video_decproc.h"
#include "fake_components.h"
#include "kit/media/mpeg_audio_header.h"
#include "media_types.h"
#include "platform/memory.h"
#include "support/avi_fixtures.h"

namespace {

struct TypeHolder {
  AM_MEDIA_TYPE type;
  explicit TypeHolder(AM_MEDIA_TYPE t) : type(t) {}
  ~TypeHolder() { MediaTypeFree(&type); }
};

struct BlockDeleter {
  void operator()(BYTE* block) const { _aligned_free(block); }
};
using Block = std::unique_ptr<BYTE, BlockDeleter>;

template <class Wrapper>
struct Held {
  Wrapper* wrapper = new Wrapper;
  Held() { wrapper->AddRef(); }
  ~Held() { wrapper->Release(); }
  Wrapper* operator->() { return wrapper; }
};

class DecprocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFakes();
    InstallFakeTable();
  }
  void TearDown() override { RemoveFakeTable(); }

  // Decodes one packet; the block comes back owned.
  static int DecodeOne(IMorvaDecproc* wrapper, std::vector<BYTE> packet, Block* block) {
    int size = static_cast<int>(packet.size());
    BYTE* out = nullptr;
    const int bytes = wrapper->Decode(packet.data(), &size, &out);
    block->reset(out);
    return bytes;
  }
};

TEST_F(DecprocTest, VideoWrappersServeOnlyTheListedOutputSubtypes) {
  struct Case {
    GUID subtype;
    HRESULT expected;
  };
  GUID i420;
  MakeFourCCGuid(&i420, MAKEFOURCC('I', '4', '2', '0'));
  const Case cases[] = {{MEDIASUBTYPE_YV12, S_OK},   {MEDIASUBTYPE_YUY2, S_OK},   {MEDIASUBTYPE_RGB32, S_OK},
                        {MEDIASUBTYPE_RGB565, S_OK}, {MEDIASUBTYPE_RGB555, S_OK}, {MEDIASUBTYPE_RGB24, E_FAIL},
                        {i420, E_FAIL}};
  TypeHolder input(VideoType(FOURCC_MPG1, 32, 16));
  for (const Case& c : cases) {
    TypeHolder output(VideoType(FOURCC_YV12, 32, 16, c.subtype));
    Held<CVideoDecproc_MPEG1> mpeg;
    Held<CVideoDecproc_VP80> vp8;
    EXPECT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), c.expected);
    EXPECT_EQ(vp8->SetMediaTypes(&input.type, &output.type), c.expected);
  }
}

TEST_F(DecprocTest, TypesOfTheWrongFormatKindAreRefusedWhateverTheirSubtype) {
  TypeHolder video(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder yv12(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  TypeHolder audio(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  TypeHolder pcm(AudioType(WAVE_FORMAT_PCM, 2, 44100));
  TypeHolder notVideoInfo(VideoType(FOURCC_MPG1, 32, 16));
  notVideoInfo.type.formattype = FORMAT_WaveFormatEx;
  TypeHolder notWave(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  notWave.type.formattype = FORMAT_VideoInfo;

  Held<CVideoDecproc_MPEG1> mpeg;
  EXPECT_EQ(mpeg->SetMediaTypes(&notVideoInfo.type, &yv12.type), E_FAIL);
  EXPECT_EQ(mpeg->SetMediaTypes(&audio.type, &yv12.type), E_FAIL);
  EXPECT_EQ(mpeg->SetMediaTypes(nullptr, &yv12.type), E_FAIL);
  Held<CAudioDecproc_MPEGA> mpega;
  EXPECT_EQ(mpega->SetMediaTypes(&notWave.type, &pcm.type), E_FAIL);
  EXPECT_EQ(mpega->SetMediaTypes(&video.type, &pcm.type), E_FAIL);
  EXPECT_EQ(mpega->SetMediaTypes(&audio.type, nullptr), E_FAIL);
  EXPECT_EQ(FakeLog().created, 0);
}

TEST_F(DecprocTest, EverySetMediaTypesMakesAFreshComponentAndReleasesTheOld) {
  TypeHolder input(VideoType(FOURCC_MPG1, 48, 32));
  TypeHolder output(VideoType(FOURCC_YV12, 48, 32, MEDIASUBTYPE_YV12));
  {
    Held<CVideoDecproc_MPEG1> mpeg;
    ASSERT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), S_OK);
    EXPECT_EQ(FakeLog().lastSize.width, 48);
    EXPECT_EQ(FakeLog().lastSize.height, 32);
    ASSERT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), S_OK);
    EXPECT_EQ(FakeLog().created, 2);
    EXPECT_EQ(FakeLog().released, 1);
  }
  EXPECT_EQ(FakeLog().released, 2);
}

TEST_F(DecprocTest, WithoutATableSetMediaTypesFails) {
  RemoveFakeTable();
  TypeHolder input(VideoType(FOURCC_MPG1, 48, 32));
  TypeHolder output(VideoType(FOURCC_YV12, 48, 32, MEDIASUBTYPE_YV12));
  Held<CVideoDecproc_MPEG1> mpeg;
  EXPECT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), E_FAIL);
}

TEST_F(DecprocTest, QueryInterfaceAnswersTheWrapperInterface) {
  Held<CVideoDecproc_VP80> vp8;
  void* answer = nullptr;
  ASSERT_EQ(vp8->QueryInterface(IID_IMorvaDecproc, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IMorvaDecproc*>(vp8.wrapper));
  static_cast<IMorvaDecproc*>(answer)->Release();
  EXPECT_EQ(vp8->QueryInterface(IID_IMorvaDecproc, nullptr), E_POINTER);
}

// Picture sizes (even and odd heights): the block holds Y, V and U with the
// chroma rows the decoder describes, (h + 1) / 2 for both.
TEST_F(DecprocTest, VideoBlocksHoldTheWholePictureInYv12Order) {
  struct Case {
    bool vp8;
    int width;
    int height;
    int chromaRows;
  };
  const Case cases[] = {{false, 32, 16, 8}, {false, 32, 15, 8}, {true, 32, 16, 8}, {true, 32, 15, 8}};
  for (const Case& c : cases) {
    TypeHolder input(VideoType(c.vp8 ? FOURCC_VP80 : FOURCC_MPG1, c.width, c.height));
    TypeHolder output(VideoType(FOURCC_YV12, c.width, c.height, MEDIASUBTYPE_YV12));
    Held<CVideoDecproc_MPEG1> mpeg;
    Held<CVideoDecproc_VP80> vp8;
    IMorvaDecproc* wrapper = c.vp8 ? static_cast<IMorvaDecproc*>(vp8.wrapper) : mpeg.wrapper;
    ASSERT_EQ(wrapper->SetMediaTypes(&input.type, &output.type), S_OK);
    Block block;
    const int bytes = DecodeOne(wrapper, {7, 1, 2}, &block);
    const int luma = 32 * c.height;
    ASSERT_EQ(bytes, luma + 2 * 16 * c.chromaRows) << c.vp8 << " " << c.height;
    EXPECT_EQ(block.get()[0], 7);
    EXPECT_EQ(block.get()[luma - 1], 7);
    EXPECT_EQ(block.get()[luma], 8);                                  // V
    EXPECT_EQ(block.get()[luma + 16 * c.chromaRows], 9);              // U
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % 32, 0u);
  }
}

// With a free list, each picture's block is one of exactly its bytes from
// the list: a block given back is the next picture's.
TEST_F(DecprocTest, VideoBlocksComeFromTheStreamsFreeList) {
  TypeHolder input(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder output(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  BlockFreeList blocks;
  Held<CVideoDecproc_MPEG1> mpeg;
  mpeg->UseBlocks(&blocks);
  ASSERT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), S_OK);
  constexpr int kPictureBytes = 32 * 16 + 2 * 16 * 8;
  int size = 3;
  std::vector<BYTE> packet = {7, 1, 2};
  BYTE* first = nullptr;
  ASSERT_EQ(mpeg->Decode(packet.data(), &size, &first), kPictureBytes);
  blocks.Give(first, kPictureBytes);
  packet[0] = 9;
  BYTE* second = nullptr;
  ASSERT_EQ(mpeg->Decode(packet.data(), &size, &second), kPictureBytes);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second[0], 9);
  EXPECT_EQ(blocks.Count(), 0);
  blocks.Give(second, kPictureBytes);
}

TEST_F(DecprocTest, VideoDecodeOfAnEmptyPacketDoesNotCallTheComponent) {
  TypeHolder input(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder output(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  Held<CVideoDecproc_MPEG1> mpeg;
  ASSERT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), S_OK);
  Block block;
  EXPECT_EQ(DecodeOne(mpeg.wrapper, {}, &block), 0);
  EXPECT_EQ(FakeLog().decodeCalls, 0);
  EXPECT_EQ(block, nullptr);
}

TEST_F(DecprocTest, AnMpegPacketThatCompletesNoPictureGivesNothing) {
  TypeHolder input(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder output(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  Held<CVideoDecproc_MPEG1> mpeg;
  ASSERT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), S_OK);
  Block block;
  EXPECT_EQ(DecodeOne(mpeg.wrapper, {0, 1}, &block), 0);
  EXPECT_EQ(block, nullptr);
}

// A flush drops the pictures the decoder holds back without decoding any:
// a drain after it gives nothing.
TEST_F(DecprocTest, AnMpegFlushDecodesNoneOfTheHeldPictures) {
  SetFakeMpegPictureDelay(3);
  TypeHolder input(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder output(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  Held<CVideoDecproc_MPEG1> mpeg;
  ASSERT_EQ(mpeg->SetMediaTypes(&input.type, &output.type), S_OK);
  Block block;
  for (const BYTE picture : {1, 2, 3}) EXPECT_EQ(DecodeOne(mpeg.wrapper, {picture}, &block), 0);
  mpeg->Flush();
  EXPECT_EQ(FakeLog().decodeCalls, 0);
  int size = 0;
  BYTE* out = nullptr;
  EXPECT_EQ(mpeg->Decode(nullptr, &size, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(DecprocTest, AHiddenVp8FrameRepeatsThePreviousPictureButNotBeforeTheFirst) {
  TypeHolder input(VideoType(FOURCC_VP80, 32, 16));
  TypeHolder output(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  Held<CVideoDecproc_VP80> vp8;
  ASSERT_EQ(vp8->SetMediaTypes(&input.type, &output.type), S_OK);
  Block block;
  EXPECT_EQ(DecodeOne(vp8.wrapper, {0}, &block), 0);
  ASSERT_GT(DecodeOne(vp8.wrapper, {5}, &block), 0);
  const int bytes = DecodeOne(vp8.wrapper, {0}, &block);
  ASSERT_EQ(bytes, 32 * 16 + 2 * 16 * 8);
  EXPECT_EQ(block.get()[0], 5);
}

// A packet that ends before the seek point moves its decoder on without a
// block; an MPEG packet of B pictures alone does not reach the decoder.
TEST_F(DecprocTest, AnUnshownPacketMovesTheDecoderOnWithoutABlock) {
  TypeHolder vp8Input(VideoType(FOURCC_VP80, 32, 16));
  TypeHolder mpegInput(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder yv12(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  TypeHolder audio(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  TypeHolder pcm(AudioType(WAVE_FORMAT_PCM, 2, 44100));
  Held<CVideoDecproc_VP80> vp8;
  Held<CVideoDecproc_MPEG1> mpeg;
  Held<CAudioDecproc_MPEGA> mpega;
  ASSERT_EQ(vp8->SetMediaTypes(&vp8Input.type, &yv12.type), S_OK);
  ASSERT_EQ(mpeg->SetMediaTypes(&mpegInput.type, &yv12.type), S_OK);
  ASSERT_EQ(mpega->SetMediaTypes(&audio.type, &pcm.type), S_OK);
  Block block;

  // The unshown VP8 picture is the one a frame that shows none repeats.
  const std::vector<BYTE> shows5 = {5};
  vp8->DecodeUnshown(shows5.data(), 1);
  EXPECT_EQ(FakeLog().decodeCalls, 1);
  ASSERT_GT(DecodeOne(vp8.wrapper, {0}, &block), 0);
  EXPECT_EQ(block.get()[0], 5);

  struct Case {
    std::vector<BYTE> packet;
    int calls;
  };
  const Case mpegCases[] = {{{0, 0, 1, 0x00, 0x40, 0x18, 0xFF, 0xF8}, 0},  // a B picture
                            {{0, 0, 1, 0x00, 0x40, 0x10, 0xFF, 0xF8}, 1},  // a P picture
                            {{7, 1, 2}, 1}};
  for (const Case& c : mpegCases) {
    const int before = FakeLog().decodeCalls;
    mpeg->DecodeUnshown(c.packet.data(), static_cast<int>(c.packet.size()));
    EXPECT_EQ(FakeLog().decodeCalls - before, c.calls) << static_cast<int>(c.packet[5 % c.packet.size()]);
  }

  // Unshown audio is drained with its packet, not held for the next one.
  const std::vector<BYTE> twoFrames = {1, 2};
  mpega->DecodeUnshown(twoFrames.data(), 2);
  EXPECT_EQ(DecodeOne(mpega.wrapper, {}, &block), 0);
}

TEST_F(DecprocTest, ResetThenDecodeWithoutNewTypesGivesNothing) {
  TypeHolder video(VideoType(FOURCC_MPG1, 32, 16));
  TypeHolder yv12(VideoType(FOURCC_YV12, 32, 16, MEDIASUBTYPE_YV12));
  TypeHolder audio(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  TypeHolder pcm(AudioType(WAVE_FORMAT_PCM, 2, 44100));
  Held<CVideoDecproc_MPEG1> mpeg;
  Held<CAudioDecproc_MPEGA> mpega;
  ASSERT_EQ(mpeg->SetMediaTypes(&video.type, &yv12.type), S_OK);
  ASSERT_EQ(mpega->SetMediaTypes(&audio.type, &pcm.type), S_OK);
  EXPECT_EQ(mpeg->Reset(), S_OK);
  EXPECT_EQ(mpega->Reset(), S_OK);
  Block block;
  EXPECT_EQ(DecodeOne(mpeg.wrapper, {3}, &block), 0);
  EXPECT_EQ(DecodeOne(mpega.wrapper, {3}, &block), 0);
}

class AudioDecprocTest : public DecprocTest {
 protected:
  void SetUp() override {
    DecprocTest::SetUp();
    ASSERT_EQ(mpega->SetMediaTypes(&audio.type, &pcm.type), S_OK);
  }
  TypeHolder audio{AudioType(WAVE_FORMAT_MPEG, 2, 44100)};
  TypeHolder pcm{AudioType(WAVE_FORMAT_PCM, 2, 44100)};
  Held<CAudioDecproc_MPEGA> mpega;
};

TEST_F(AudioDecprocTest, InitGetsTheOutputRateAndChannels) {
  EXPECT_EQ(FakeLog().lastAudio.samplesPerSec, 44100);
  EXPECT_EQ(FakeLog().lastAudio.channels, 2);
}

TEST_F(AudioDecprocTest, TenLayerTwoStereoFramesFillOneBlockAndTheRestComeOutNext) {
  Block block;
  int size = 10;
  std::vector<BYTE> packet = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  BYTE* out = nullptr;
  EXPECT_EQ(mpega->Decode(packet.data(), &size, &out), CAudioDecproc::kOutputBlockBytes);
  block.reset(out);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(block.get()[0], 1);
  EXPECT_EQ(block.get()[3 * kFakeAudioFrameBytes], 4);

  EXPECT_EQ(DecodeOne(mpega.wrapper, {11}, &block), CAudioDecproc::kOutputBlockBytes);
  EXPECT_EQ(block.get()[0], 5);  // the held frames first
  EXPECT_EQ(DecodeOne(mpega.wrapper, {}, &block), 3 * kFakeAudioFrameBytes);
  EXPECT_EQ(block.get()[2 * kFakeAudioFrameBytes], 11);
}

TEST_F(AudioDecprocTest, AnEmptyPacketStillReachesTheComponentOnce) {
  Block block;
  EXPECT_EQ(DecodeOne(mpega.wrapper, {}, &block), 0);
  EXPECT_EQ(FakeLog().decodeCalls, 1);
}

// The wrappers over the library's own decoders, fed the packets of the
// ffmpeg-made files (64x48 pictures, 44.1 kHz stereo layer II at 64 kbit/s).
class RealDecprocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillCoreComponentTable(&table_);
    previous_ = SwapCoreComponentTableForTesting(&table_);
  }
  void TearDown() override {
    SwapCoreComponentTableForTesting(previous_);
    ClearCoreComponentTable(&table_);
  }

  static std::vector<std::string> StreamPackets(const std::string& file, int stream) {
    std::vector<std::string> packets;
    for (const ProbedPacket& packet : ProbedPackets(file))
      if (packet.stream == stream) packets.push_back(packet.data);
    return packets;
  }
  static int DecodeOne(IMorvaDecproc* wrapper, const std::string& packet, Block* block) {
    return DecodeBytes(wrapper, reinterpret_cast<const BYTE*>(packet.data()), packet.size(), block);
  }
  static int DecodeBytes(IMorvaDecproc* wrapper, const BYTE* data, std::size_t bytes, Block* block) {
    int size = static_cast<int>(bytes);
    BYTE* out = nullptr;
    const int result = wrapper->Decode(data, &size, &out);
    block->reset(out);
    return result;
  }

  CoreComponentTable table_{};
  CoreComponentTable* previous_ = nullptr;
};

constexpr int kFixtureWidth = 64;
constexpr int kFixtureHeight = 48;

TEST_F(RealDecprocTest, VideoPacketsBecomeYv12BlocksTheFrameReaderCanSplit) {
  struct Case {
    const char* file;
    DWORD fourcc;
    bool pictures;  // false: the stream opens but yields none
  };
  const Case cases[] = {{"video_only", FOURCC_MPG1, true}, {"vp8_mp2", FOURCC_VP80, true}, {"mpeg2_video", FOURCC_MPEG, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TypeHolder input(VideoType(c.fourcc, kFixtureWidth, kFixtureHeight));
    TypeHolder output(VideoType(FOURCC_YV12, kFixtureWidth, kFixtureHeight, MEDIASUBTYPE_YV12));
    Held<CVideoDecproc_MPEG1> mpeg;
    Held<CVideoDecproc_VP80> vp8;
    IMorvaDecproc* wrapper = c.fourcc == FOURCC_VP80 ? static_cast<IMorvaDecproc*>(vp8.wrapper) : mpeg.wrapper;
    ASSERT_EQ(wrapper->SetMediaTypes(&input.type, &output.type), S_OK);
    const std::vector<std::string> packets = StreamPackets(c.file, 0);
    ASSERT_EQ(packets.size(), 25u);
    int pictures = 0;
    int fromPackets = 0;
    const auto check = [&](int bytes, const Block& block) {
      ++pictures;
      // How the frame delivery finds the planes again: luma pitch p from
      // the size alone, chroma pitch p / 2, h / 2 chroma rows (both even here).
      const int pitch = bytes / (kFixtureHeight + kFixtureHeight / 2);
      EXPECT_EQ(pitch * (kFixtureHeight + kFixtureHeight / 2), bytes);
      EXPECT_GE(pitch, kFixtureWidth);
      EXPECT_EQ(pitch % 32, 0);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % 32, 0u);
    };
    for (const std::string& packet : packets) {
      Block block;
      const int bytes = DecodeOne(wrapper, packet, &block);
      if (bytes > 0) check(bytes, block);
    }
    fromPackets = pictures;
    // Calls without data drain what the decoder holds back.
    for (;;) {
      Block block;
      const int bytes = DecodeBytes(wrapper, nullptr, 0, &block);
      if (bytes <= 0) break;
      check(bytes, block);
    }
    // libavcodec's MPEG-1 decoder shows a reference picture when the next
    // one arrives, so the last comes out when drained; VP8 shows each as
    // it comes.
    const bool mpeg1 = c.fourcc != FOURCC_VP80;
    EXPECT_EQ(wrapper->PictureDelay(), mpeg1 ? 1 : 0);
    EXPECT_EQ(fromPackets, !c.pictures ? 0 : mpeg1 ? 24 : 25);
    EXPECT_EQ(pictures, c.pictures ? 25 : 0);
  }
}

// After a flush with pictures of a packet of five held, decoding from the
// next group gives what a fresh decoder gives, and nothing from before.
TEST_F(RealDecprocTest, AfterAnMpegFlushTheNextGroupDecodesAsInAFreshDecoder) {
  const std::vector<std::string> packets = StreamPackets("video_only", 0);
  ASSERT_EQ(packets.size(), 25u);  // groups of 6
  TypeHolder input(VideoType(FOURCC_MPG1, kFixtureWidth, kFixtureHeight));
  TypeHolder output(VideoType(FOURCC_YV12, kFixtureWidth, kFixtureHeight, MEDIASUBTYPE_YV12));
  const auto picturesFrom = [&](IMorvaDecproc* wrapper, std::size_t first) {
    std::vector<std::string> pictures;
    Block block;
    const auto keep = [&](int bytes) {
      if (bytes > 0) pictures.emplace_back(reinterpret_cast<const char*>(block.get()), bytes);
      return bytes > 0;
    };
    for (std::size_t i = first; i < packets.size(); ++i) keep(DecodeOne(wrapper, packets[i], &block));
    while (keep(DecodeBytes(wrapper, nullptr, 0, &block))) {
    }
    return pictures;
  };
  Held<CVideoDecproc_MPEG1> fresh;
  ASSERT_EQ(fresh->SetMediaTypes(&input.type, &output.type), S_OK);
  const std::vector<std::string> expected = picturesFrom(fresh.wrapper, 6);
  ASSERT_EQ(expected.size(), 19u);

  Held<CVideoDecproc_MPEG1> flushed;
  ASSERT_EQ(flushed->SetMediaTypes(&input.type, &output.type), S_OK);
  Block block;
  DecodeOne(flushed.wrapper, packets[0] + packets[1] + packets[2] + packets[3] + packets[4], &block);
  flushed->Flush();
  EXPECT_EQ(DecodeBytes(flushed.wrapper, nullptr, 0, &block), 0);
  EXPECT_TRUE(picturesFrom(flushed.wrapper, 6) == expected);
}

// Packets of the file's own frames, ten in one packet: four frames fill a
// block, the others wait in the component and come out first next time.
TEST_F(RealDecprocTest, AudioBlocksHoldAtMostFourFramesAndLoseNone) {
  std::string stream;
  for (const std::string& packet : StreamPackets("audio_only", 0)) stream += packet;
  std::vector<std::size_t> frameStarts;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    MpegAudioHeader header{};
    ASSERT_TRUE(ParseMpegAudioHeader(reinterpret_cast<const BYTE*>(stream.data()) + at, &header)) << at;
    ASSERT_EQ(header.channels, 2);
    frameStarts.push_back(at);
    at += static_cast<std::size_t>(header.frameBytes);
  }
  ASSERT_GT(frameStarts.size(), 20u);
  constexpr int kFramePcm = 1152 * 2 * 2;

  TypeHolder input(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  TypeHolder output(AudioType(WAVE_FORMAT_PCM, 2, 44100));
  Held<CAudioDecproc_MPEGA> mpega;
  ASSERT_EQ(mpega->SetMediaTypes(&input.type, &output.type), S_OK);
  const auto* bytes = reinterpret_cast<const BYTE*>(stream.data());
  Block block;
  EXPECT_EQ(DecodeBytes(mpega.wrapper, bytes, frameStarts[10], &block), 4 * kFramePcm);
  EXPECT_EQ(DecodeBytes(mpega.wrapper, bytes + frameStarts[10], frameStarts[11] - frameStarts[10], &block),
            4 * kFramePcm);
  int total = 8 * kFramePcm;
  // The rest in one piece, then empty packets drain what is held.
  int bytesNow = DecodeBytes(mpega.wrapper, bytes + frameStarts[11], stream.size() - frameStarts[11], &block);
  while (bytesNow > 0) {
    EXPECT_LE(bytesNow, CAudioDecproc::kOutputBlockBytes);
    EXPECT_EQ(bytesNow % kFramePcm, 0);
    total += bytesNow;
    bytesNow = DecodeBytes(mpega.wrapper, nullptr, 0, &block);
  }
  EXPECT_EQ(total, static_cast<int>(frameStarts.size()) * kFramePcm);
}

}  // namespace
