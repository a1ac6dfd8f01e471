// Video decoders refuse pictures of a size other than the stream's before
// their codec allocates anything for them.
#include <gtest/gtest.h>

#include <cstring>

#include "core/codec/video_decoder_mpeg2.h"
#include "core/codec/video_decoder_vp80.h"
#include "support/component_ref.h"
#include "support/hostile_movies.h"

namespace {

constexpr int kWidth = 64;  // the fixtures' pictures
constexpr int kHeight = 48;
constexpr FrameSize kFixtureSize{kWidth, kHeight};

struct DeclaredSize {
  unsigned width;
  unsigned height;
};

template <class Decoder>
HRESULT Decode(Decoder& decoder, const std::string& packet, VideoFrameDesc* frame) {
  return decoder.Decode(reinterpret_cast<const BYTE*>(packet.data()), static_cast<int>(packet.size()), frame);
}

// Decoding the hostile key frame would leave libvpx at its size, so the
// inter frame after it would come out at that size or not at all.
TEST(HostilePictureSizes, Vp8KeyFramesDeclaringAnotherSizeAreRefusedAndDecodingGoesOn) {
  const std::vector<std::string> pictures = FixturePictures("vp8_mp2");
  ASSERT_GE(pictures.size(), 2u);
  auto decoder = MakeInitialisedComponent<IVideoDecoder_VP80>(CreateVideoDecoder_VP80, kFixtureSize);
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame{};
  ASSERT_EQ(Decode(*decoder, pictures[0], &frame), S_OK);
  for (const DeclaredSize size : {DeclaredSize{16383, 16383}, DeclaredSize{128, 96}, DeclaredSize{64, 49}}) {
    const VideoFrameDesc before = frame;
    EXPECT_EQ(Decode(*decoder, WithVp8KeyFrameSize(pictures[0], size.width, size.height), &frame), E_FAIL)
        << size.width << "x" << size.height;
    EXPECT_EQ(std::memcmp(&before, &frame, sizeof frame), 0);
  }
  ASSERT_EQ(Decode(*decoder, pictures[1], &frame), S_OK);
  EXPECT_EQ(frame.width[0], kWidth);
  EXPECT_EQ(frame.height[0], kHeight);
}

TEST(HostilePictureSizes, Mpeg1InitRefusesSizesBeyondTwelveBits) {
  const struct {
    int width, height;
    HRESULT result;
  } cases[] = {{4095, 4095, S_OK}, {4096, 48, E_FAIL}, {64, 4096, E_FAIL}, {65535, 65535, E_FAIL}};
  for (const auto& c : cases) {
    auto decoder = MakeComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2);
    ASSERT_TRUE(decoder);
    const FrameSize size{c.width, c.height};
    EXPECT_EQ(decoder->Init(&size), c.result) << c.width << "x" << c.height;
  }
  // A refused Init leaves no decoder behind from an earlier one.
  auto decoder = MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, kFixtureSize);
  ASSERT_TRUE(decoder);
  const FrameSize tooWide{4096, kHeight};
  EXPECT_EQ(decoder->Init(&tooWide), E_FAIL);
  VideoFrameDesc frame{};
  frame.format = CORE_PIXFMT_YV12;
  EXPECT_EQ(Decode(*decoder, FixturePictures("video_only").front(), &frame), E_FAIL);
}

TEST(HostilePictureSizes, Mpeg1SequenceHeadersOfAnotherSizeAreRefusedAndDecodingGoesOn) {
  const std::vector<std::string> pictures = FixturePictures("video_only");
  auto decoder = MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, kFixtureSize);
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame{};
  frame.format = CORE_PIXFMT_YV12;
  for (const DeclaredSize size : {DeclaredSize{4095, 4095}, DeclaredSize{64, 0}, DeclaredSize{65, 48}}) {
    EXPECT_EQ(Decode(*decoder, WithMpegSequenceSize(pictures[0], size.width, size.height), &frame), E_FAIL)
        << size.width << "x" << size.height;
  }
  int delivered = 0;
  for (const std::string& picture : pictures) {
    const HRESULT result = Decode(*decoder, picture, &frame);
    EXPECT_TRUE(result == S_OK || result == S_FALSE);
    if (result != S_OK) continue;
    ++delivered;
    EXPECT_EQ(frame.width[0], kWidth);
    EXPECT_EQ(frame.height[0], kHeight);
  }
  EXPECT_GE(delivered, static_cast<int>(pictures.size()) - 1);
}

}  // namespace
