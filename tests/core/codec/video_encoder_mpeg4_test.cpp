#include <gtest/gtest.h>

#include "core/codec/video_encoder_mpeg4.h"
#include "tests/core/codec/video_encoder_fixture.h"

namespace {

constexpr std::uint8_t kVisualObjectSequence = 0xB0;
constexpr std::uint8_t kVideoObjectLayerFirst = 0x20;

Mpeg4EncoderSettings FixedQuantiser(float frameRate = 25.0f) { return {frameRate, 0, 0, 5, 12, 16, 16, 1}; }

class BitReader {
 public:
  BitReader(const Bytes& bytes, std::size_t start) : bytes_(bytes), bit_(start * 8) {}
  std::uint32_t Get(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit_) value = value << 1 | ((bytes_.at(bit_ / 8) >> (7 - bit_ % 8)) & 1u);
    return value;
  }

 private:
  const Bytes& bytes_;
  std::size_t bit_;
};

// vop_time_increment_resolution of the video object layer header
// (ISO/IEC 14496-2 6.2.3), or 0 without one.
int TimeIncrementResolution(const Bytes& stream) {
  const long at = FindStartCode(stream, kVideoObjectLayerFirst);
  if (at < 0) return 0;
  BitReader bits(stream, static_cast<std::size_t>(at) + 4);
  bits.Get(1 + 8);  // random_accessible_vol, video_object_type_indication
  if (bits.Get(1)) bits.Get(4 + 3);  // layer verid and priority
  if (bits.Get(4) == 15) bits.Get(16);  // extended pixel aspect ratio
  if (bits.Get(1)) {                    // vol_control_parameters
    bits.Get(2 + 1);                    // chroma_format, low_delay
    if (bits.Get(1)) bits.Get(79);      // vbv_parameters
  }
  bits.Get(2 + 1);  // video_object_layer_shape (rectangular), marker
  return static_cast<int>(bits.Get(16));
}

using Mpeg4Encoder = VideoEncoderSuite<IVideoEncoder_MPEG4, Mpeg4EncoderSettings, &CreateVideoEncoder_MPEG4>;

TEST_F(Mpeg4Encoder, IPicturesRecurWithTheStreamHeadersBeforeEach) {
  ASSERT_EQ(Start(352, 288, FixedQuantiser()), S_OK);
  for (int frame = 0; frame < 14; ++frame) {
    const Bytes picture = Call(frame);
    ASSERT_EQ(status_, S_OK);
    const bool opensPeriod = frame % 12 == 0;
    EXPECT_EQ(type_, opensPeriod ? 1 : 2) << "picture " << frame;
    EXPECT_EQ(FindStartCode(picture, kVisualObjectSequence) == 0, opensPeriod) << "picture " << frame;
    EXPECT_EQ(FindStartCode(picture, kVideoObjectLayerFirst) >= 0, opensPeriod) << "picture " << frame;
  }
}

// Noise and scene cuts bring no I pictures of the encoder's own choosing,
// with or without rate control: the period stays twelve.
TEST_F(Mpeg4Encoder, IPicturesKeepTheirPeriodWhateverTheContent) {
  const Mpeg4EncoderSettings modes[] = {FixedQuantiser(), {25.0f, 1, 500000, 0, 12, 16, 16, 1}, {25.0f, 2, 500000, 0, 12, 16, 16, 1}};
  for (HardContent content : {HardContent::Noise, HardContent::SceneCuts})
    for (const Mpeg4EncoderSettings& settings : modes) {
      ASSERT_EQ(Start(352, 288, settings), S_OK);
      EXPECT_EQ(PictureTypesOf(content, 13), "IPPPPPPPPPPPI")
          << (content == HardContent::Noise ? "noise" : "scene cuts") << ", rate control " << settings.rateControl;
    }
}

TEST_F(Mpeg4Encoder, InitAnswers) {
  struct Case {
    Mpeg4EncoderSettings settings;
    int width;
    HRESULT expected;
  } cases[] = {
      {{25.0f, 1, 0, 5, 12, 16, 16, 1}, 352, E_FAIL},        // rate control without a bit rate
      {{25.0f, 0, 0, 0, 12, 16, 16, 1}, 352, E_FAIL},        // quantiser out of range
      {{25.0f, 0, 0, 32, 12, 16, 16, 1}, 352, E_FAIL},
      {{25.0f, 1, 500000, 0, 12, 16, 16, 1}, 352, S_OK},     // the quantiser is not used
      {{25.0f, 2, 500000, 0, 12, 16, 16, 1}, 352, S_OK},
      {{25.0f, 3, 500000, 0, 12, 16, 16, 1}, 352, E_FAIL},   // no third method
      {{25.0f, -4, 0, 31, 12, 0, -3, 0}, 352, S_OK},         // below 1: fixed quantiser
      {{25.0f, 0, 0, 5, 0, 16, 16, 1}, 352, E_FAIL},         // intra period
      {{25.0f, 0, 0, 5, 12, 16, 16, 1}, 351, E_FAIL},        // odd width
      {{25.0f, 0, 0, 5, 12, 16, 16, 1}, 8192, E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Start(c.width, 288, c.settings), c.expected)
        << "mode " << c.settings.rateControl << " q " << c.settings.quantiser << " width " << c.width;
    if (c.expected == S_OK) {
      EXPECT_FALSE(Call(0).empty());
    }
  }
  const Mpeg4EncoderSettings settings = FixedQuantiser();
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YV12, 352, 288, &settings), E_INVALIDARG);
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 352, 288, nullptr), E_INVALIDARG);
}

TEST_F(Mpeg4Encoder, TimeBaseFollowsTheFrameRate) {
  const struct {
    float rate;
    int resolution;
  } cases[] = {{25.0f, 25}, {24.0f, 24}, {29.97f, 30000}, {23.976f, 24000}, {12.5f, 30}, {59.94f, 30}};
  for (const auto& c : cases) {
    ASSERT_EQ(Start(352, 288, FixedQuantiser(c.rate)), S_OK);
    EXPECT_EQ(TimeIncrementResolution(Call(0)), c.resolution) << c.rate;
  }
}

TEST_F(Mpeg4Encoder, EncodeFailsUntouchedWithoutASuccessfulInit) {
  width_ = 352;
  height_ = 288;
  out_.assign(352 * 288 * 3, 0);
  auto expectRefused = [&](const char* state) {
    Call(0);
    EXPECT_EQ(status_, E_FAIL) << state;
    EXPECT_EQ(outSize_, kUnsetSize) << state;
    EXPECT_EQ(type_, kUnsetType) << state;
  };
  expectRefused("new");
  Mpeg4EncoderSettings bad = FixedQuantiser();
  bad.quantiser = 0;
  Start(352, 288, bad);
  expectRefused("after a failed Init");
  ASSERT_EQ(Start(352, 288, FixedQuantiser()), S_OK);
  encoder_->Reset();
  expectRefused("after Reset");
}

TEST_F(Mpeg4Encoder, AnInitStartsAFreshStream) {
  ASSERT_EQ(Start(352, 288, FixedQuantiser()), S_OK);
  const Bytes first = Call(0);
  Call(1);
  ASSERT_EQ(Start(352, 288, FixedQuantiser()), S_OK);
  EXPECT_EQ(Call(0), first);
}

// ffmpeg decodes what the encoder wrote, picture for picture. At quantiser
// 5 this content decodes at about 50 dB; a picture one place off shows the
// square two pixels away, about 31 dB, so 40 dB tells them apart.
TEST_F(Mpeg4Encoder, FfmpegDecodesTheStream) {
  ASSERT_EQ(Start(352, 288, FixedQuantiser()), S_OK);
  Bytes stream;
  std::string types;
  constexpr int kPictures = 15;
  for (int frame = 0; frame < kPictures; ++frame) {
    const Bytes picture = Call(frame);
    ASSERT_EQ(status_, S_OK);
    stream.insert(stream.end(), picture.begin(), picture.end());
    types += "?IPB"[type_];
  }
  const std::string path = folder_->File("stream.m4v");
  WriteBytes(path, stream);
  EXPECT_EQ(ProbedPictureTypes(path), types);
  const std::string decoded = folder_->File("stream.yuv");
  ASSERT_TRUE(RunFfmpeg("-i " + path + " -vsync passthrough -f rawvideo -pix_fmt yuv420p " + decoded));
  const Bytes pictures = ReadBytes(decoded);
  const std::size_t pictureBytes = 352 * 288 * 3 / 2;
  ASSERT_EQ(pictures.size(), pictureBytes * kPictures);
  for (int i = 0; i < kPictures; ++i)
    EXPECT_GT(LumaPsnr(EncoderTestPicture(352, 288, i), pictures.data() + i * pictureBytes), 40.0) << "picture " << i;
}

}  // namespace
