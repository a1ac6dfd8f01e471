#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/player/audio_decproc.h"
#include "engine/player/video_decproc.h"
#include "fake_components.h"
#include "media_types.h"
#include "platform/memory.h"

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
  const Case cases[] = {{MEDIASUBTYPE_YV12, S_OK},  {MEDIASUBTYPE_YUY2, S_OK},   {MEDIASUBTYPE_RGB32, S_OK},
                        {MEDIASUBTYPE_RGB565, S_OK}, {MEDIASUBTYPE_RGB555, S_OK}, {MEDIASUBTYPE_RGB24, E_FAIL},
                        {FourCCSubtype(MAKEFOURCC('I', '4', '2', '0')), E_FAIL}};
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
// chroma rows the decoder describes.
TEST_F(DecprocTest, VideoBlocksHoldTheWholePictureInYv12Order) {
  struct Case {
    bool vp8;
    int width;
    int height;
    int chromaRows;
  };
  const Case cases[] = {{false, 32, 16, 8}, {false, 32, 15, 8}, {true, 32, 16, 8}, {true, 32, 15, 7}};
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

}  // namespace
