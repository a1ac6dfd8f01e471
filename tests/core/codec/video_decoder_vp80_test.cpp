#include "core/codec/video_decoder_vp80.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/codec/codec_fixtures.h"
#include "support/component_ref.h"
#include "tests/core/codec/scratch_suite.h"

namespace {

constexpr int kFrames = 20;

ComponentRef<IVideoDecoder_VP80> MakeDecoder(int width, int height) {
  return MakeInitialisedComponent<IVideoDecoder_VP80>(CreateVideoDecoder_VP80, FrameSize{width, height});
}

HRESULT Decode(IVideoDecoder_VP80& decoder, const Bytes& packet, VideoFrameDesc* frame) {
  return decoder.Decode(packet.data(), static_cast<int>(packet.size()), frame);
}

class Vp8Streams : public ScratchSuite {
 protected:

  static std::vector<Bytes> Encode(int width, int height, Bytes* reference = nullptr) {
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    const std::string stream = folder_->File(name + ".ivf");
    EXPECT_TRUE(RunFfmpeg("-f lavfi -i testsrc=size=" + name + ":rate=25 -frames:v " + std::to_string(kFrames) +
                          " -c:v libvpx -b:v 300k -g 8 -auto-alt-ref 0 -f ivf " + stream));
    if (reference != nullptr) {
      const std::string raw = folder_->File(name + ".yuv");
      EXPECT_TRUE(RunFfmpeg("-i " + stream + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + raw));
      *reference = ReadBytes(raw);
    }
    return ReadIvfFrames(ReadBytes(stream));
  }

};

// Bit-exact: VP8 decoding is exactly specified, and libvpx and the ffmpeg
// program's own VP8 decoder must agree on every sample.
TEST_F(Vp8Streams, PicturesEqualTheFfmpegProgramsDecoding) {
  const struct {
    int width, height;
  } sizes[] = {{176, 144}, {321, 241}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    Bytes reference;
    const std::vector<Bytes> packets = Encode(size.width, size.height, &reference);
    ASSERT_EQ(packets.size(), static_cast<std::size_t>(kFrames));
    auto decoder = MakeDecoder(size.width, size.height);
    ASSERT_TRUE(decoder);
    const int chromaWidth = (size.width + 1) / 2, chromaHeight = (size.height + 1) / 2;
    const std::size_t pictureBytes = size.width * size.height + 2 * chromaWidth * chromaHeight;
    ASSERT_EQ(reference.size(), kFrames * pictureBytes);
    for (int i = 0; i < kFrames; ++i) {
      VideoFrameDesc frame{};
      ASSERT_EQ(Decode(*decoder, packets[i], &frame), S_OK);
      ASSERT_EQ(frame.format, CORE_PIXFMT_YUV420P);
      EXPECT_EQ(frame.width[0], size.width);
      // The chroma planes as libvpx holds them, an odd edge included.
      EXPECT_EQ(frame.width[1], chromaWidth);
      EXPECT_EQ(frame.height[1], chromaHeight);
      EXPECT_EQ(frame.width[2], chromaWidth);
      EXPECT_EQ(frame.height[2], chromaHeight);
      EXPECT_EQ(frame.plane[3], nullptr);
      // ffmpeg's raw output: Y, then U (our plane 2), then V (our plane 1).
      const BYTE* y = reference.data() + i * pictureBytes;
      const BYTE* planes[3] = {y, y + size.width * size.height + chromaWidth * chromaHeight, y + size.width * size.height};
      const int referencePitch[3] = {size.width, chromaWidth, chromaWidth};
      for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < frame.height[p]; ++row) {
          ASSERT_EQ(std::memcmp(frame.plane[p] + row * frame.pitch[p], planes[p] + row * referencePitch[p],
                                static_cast<std::size_t>(frame.width[p])),
                    0)
              << "frame " << i << " plane " << p << " row " << row;
        }
      }
    }
  }
}

TEST_F(Vp8Streams, AFrameThatIsNotShownLeavesTheDescription) {
  std::vector<Bytes> packets = Encode(176, 144);
  ASSERT_GE(packets.size(), 2u);
  auto decoder = MakeDecoder(176, 144);
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame{};
  ASSERT_EQ(Decode(*decoder, packets[0], &frame), S_OK);
  const VideoFrameDesc shown = frame;
  packets[1][0] &= static_cast<BYTE>(~0x10);  // clear show_frame in the frame tag
  EXPECT_EQ(Decode(*decoder, packets[1], &frame), S_OK);
  EXPECT_EQ(std::memcmp(&shown, &frame, sizeof frame), 0);
}

TEST_F(Vp8Streams, APictureOfAnotherSizeIsRefused) {
  const std::vector<Bytes> packets = Encode(176, 144);
  ASSERT_FALSE(packets.empty());
  auto decoder = MakeDecoder(160, 144);
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame{};
  frame.format = 77;
  EXPECT_EQ(Decode(*decoder, packets[0], &frame), E_FAIL);
  EXPECT_EQ(frame.format, 77);
  EXPECT_EQ(frame.plane[0], nullptr);
}

TEST_F(Vp8Streams, DamagedAndTruncatedFramesFailNoWorse) {
  std::vector<Bytes> packets = Encode(176, 144);
  for (std::size_t i = 1; i < packets.size(); i += 3) {
    for (std::size_t at = 3; at < packets[i].size(); at += 5) packets[i][at] ^= 0xA5;
  }
  for (std::size_t i = 2; i < packets.size(); i += 4) packets[i].resize(packets[i].size() / 3 + 1);
  packets.push_back(Bytes{0x00});
  packets.push_back(Bytes{0x10, 0x02, 0x00, 0x9d, 0x01, 0x2a});
  auto decoder = MakeDecoder(176, 144);
  ASSERT_TRUE(decoder);
  for (const Bytes& packet : packets) {
    VideoFrameDesc frame{};
    const HRESULT hr = Decode(*decoder, packet, &frame);
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL);
    if (hr == S_OK && frame.plane[0] != nullptr) {
      EXPECT_EQ(frame.width[0], 176);
    }
  }
}

TEST(VideoDecoderVp80, RefusesCallsItCannotServe) {
  const BYTE someData[] = {0x10, 0x02, 0x00};
  VideoFrameDesc frame{};
  auto fresh = MakeComponent<IVideoDecoder_VP80>(CreateVideoDecoder_VP80);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Reset(), S_OK);  // before Init
  EXPECT_EQ(fresh->Reset(), S_OK);
  EXPECT_EQ(fresh->Decode(someData, sizeof someData, &frame), E_FAIL);
  EXPECT_EQ(fresh->Init(nullptr), E_FAIL);

  auto decoder = MakeDecoder(176, 144);
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Decode(someData, 0, &frame), E_FAIL);
  EXPECT_EQ(decoder->Decode(nullptr, 3, &frame), E_FAIL);
  EXPECT_EQ(decoder->Decode(someData, sizeof someData, nullptr), E_FAIL);
  EXPECT_EQ(decoder->Reset(), S_OK);
  EXPECT_EQ(decoder->Decode(someData, sizeof someData, &frame), E_FAIL);
  EXPECT_EQ(decoder->Reset(), S_OK);
  const FrameSize size{176, 144};
  EXPECT_EQ(decoder->Init(&size), S_OK);  // a new decoder after Reset
}

}  // namespace
