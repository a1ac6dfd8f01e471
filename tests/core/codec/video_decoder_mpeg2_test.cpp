#include "core/codec/video_decoder_mpeg2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "kit/media/mpeg_video_syntax.h"
#include "tests/core/codec/codec_fixtures.h"
#include "support/component_ref.h"
#include "tests/core/codec/packed_yuv420.h"
#include "tests/core/codec/scratch_suite.h"

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;
constexpr int kPictures = 26;

ComponentRef<IVideoDecoder_MPEG2> MakeDecoder(int width = kWidth, int height = kHeight) {
  return MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, FrameSize{width, height});
}

VideoFrameDesc Request(int format) {
  VideoFrameDesc frame{};
  frame.format = format;
  return frame;
}

struct Decoded {
  std::vector<Bytes> pictures;
  int fromPackets = 0;  // pictures that came out of calls with data
};

Decoded DecodeAll(IVideoDecoder_MPEG2& decoder, const std::vector<Bytes>& packets) {
  Decoded decoded;
  VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
  for (const Bytes& packet : packets) {
    const VideoFrameDesc before = frame;
    const HRESULT hr = decoder.Decode(packet.data(), static_cast<int>(packet.size()), &frame);
    if (hr == S_OK) {
      decoded.pictures.push_back(PackedYuv420(frame));
      ++decoded.fromPackets;
    } else {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_EQ(std::memcmp(&before, &frame, sizeof frame), 0) << "a call without a picture changed the description";
    }
  }
  while (decoder.Decode(nullptr, 0, &frame) == S_OK) decoded.pictures.push_back(PackedYuv420(frame));
  return decoded;
}

class MpegVideoStreams : public ScratchSuite {
 protected:

  // Encodes a test pattern of `size` with `options`; its packets, and the
  // ffmpeg program's own decoding of the file as raw yuv420p.
  static std::vector<Bytes> Encode(const std::string& name, const std::string& options, Bytes* reference = nullptr,
                                   const std::string& size = "176x144", const std::string& source = "testsrc") {
    const std::string stream = folder_->File(name + ".m1v");
    const char separator = source.find('=') == std::string::npos ? '=' : ':';
    const std::string input = "-f lavfi -i " + source + separator + "size=" + size + ":rate=25:duration=" +
                              std::to_string(kPictures / 25.0);
    EXPECT_TRUE(RunFfmpeg(input + " -frames:v " + std::to_string(kPictures) + " " + options + " -f rawvideo " + stream));
    if (reference != nullptr) {
      const std::string raw = folder_->File(name + ".yuv");
      EXPECT_TRUE(RunFfmpeg("-i " + stream + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + raw));
      *reference = ReadBytes(raw);
    }
    return SplitMpegVideoPictures(ReadBytes(stream));
  }

};

struct ComparisonCase {
  const char* name;
  const char* options;
  int width;
  int height;
};

std::size_t PictureBytes(int width, int height) {
  return static_cast<std::size_t>(width) * height + 2 * static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2);
}

// Bit-exact: both sides run the same libavcodec decoder with the same
// IDCT on this machine, so any difference is a fault of ours. Every size
// is decoded in place; the sizes cover rows that fit libavcodec's
// alignment (256x192, odd 255x96) and those it pads (100 and 40 rows), and
// pitches narrower than its own (288, and 368 for chroma).
TEST_F(MpegVideoStreams, PicturesEqualTheFfmpegProgramsDecoding) {
  const ComparisonCase cases[] = {
      {"b_pictures", "-c:v mpeg1video -q:v 4 -g 12 -bf 2", kWidth, kHeight},
      {"no_b_pictures", "-c:v mpeg1video -q:v 4 -g 12 -bf 0", kWidth, kHeight},
      {"one_gop", "-c:v mpeg1video -q:v 6 -g 100 -bf 1", kWidth, kHeight},
      {"direct", "-c:v mpeg1video -q:v 4 -g 12 -bf 2", 256, 192},
      {"direct_odd_width", "-c:v mpeg1video -q:v 4 -g 8 -bf 2", 255, 96},
      {"padded_rows", "-c:v mpeg1video -q:v 4 -g 8 -bf 2", 250, 100},
      {"narrow_pitch", "-c:v mpeg1video -q:v 4 -g 8 -bf 2", 257, 64},
      {"narrow_chroma_pitch", "-c:v mpeg1video -q:v 4 -g 8 -bf 2", 720, 40},
  };
  for (const ComparisonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes reference;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::vector<Bytes> packets = Encode(c.name, c.options, &reference, size);
    auto decoder = MakeDecoder(c.width, c.height);
    ASSERT_TRUE(decoder);
    const Decoded decoded = DecodeAll(*decoder, packets);
    const std::size_t pictureBytes = PictureBytes(c.width, c.height);
    ASSERT_EQ(reference.size(), kPictures * pictureBytes);
    ASSERT_EQ(decoded.pictures.size(), static_cast<std::size_t>(kPictures));
    // One picture per call once the first reference picture is held back.
    EXPECT_EQ(decoded.fromPackets, kPictures - 1);
    for (int i = 0; i < kPictures; ++i) {
      EXPECT_EQ(std::memcmp(decoded.pictures[i].data(), reference.data() + i * pictureBytes, pictureBytes), 0)
          << "picture " << i;
    }
  }
}

// Drain and restart, a format change and back, re-Init while a picture is
// out, Reset and Init: every YV12 picture still equals the reference.
TEST_F(MpegVideoStreams, RestartsAndFormatChangesKeepPicturesRight) {
  for (const auto& [width, height] : {std::pair{256, 192}, std::pair{kWidth, kHeight}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    Bytes reference;
    const std::vector<Bytes> packets = Encode("restarts" + size, "-c:v mpeg1video -q:v 4 -g 6 -bf 2", &reference, size);
    ASSERT_EQ(packets.size(), static_cast<std::size_t>(kPictures));
    const std::size_t pictureBytes = PictureBytes(width, height);
    auto decoder = MakeDecoder(width, height);
    ASSERT_TRUE(decoder);
    const auto expectPicture = [&](const VideoFrameDesc& frame, int index) {
      EXPECT_EQ(std::memcmp(PackedYuv420(frame).data(), reference.data() + index * pictureBytes, pictureBytes), 0)
          << "picture " << index;
    };
    // Feeds packets [from, to) and checks each picture, which lags one behind.
    const auto feed = [&](std::size_t from, std::size_t to, int format) {
      for (std::size_t i = from; i < to; ++i) {
        VideoFrameDesc frame = Request(format);
        const HRESULT hr = decoder->Decode(packets[i].data(), static_cast<int>(packets[i].size()), &frame);
        if (i == from) {
          EXPECT_EQ(hr, S_FALSE);
        } else if (hr != S_OK) {
          ADD_FAILURE() << "packet " << i;
        } else if (format == CORE_PIXFMT_YV12) {
          expectPicture(frame, static_cast<int>(i) - 1);
        }
      }
    };
    const auto drain = [&](int firstIndex) {
      VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
      int index = firstIndex;
      while (decoder->Decode(nullptr, 0, &frame) == S_OK) expectPicture(frame, index++);
      EXPECT_EQ(index, kPictures);
    };
    feed(0, 6, CORE_PIXFMT_YV12);
    // RGB32 for a while, then YV12 again without a restart.
    for (std::size_t i = 6; i < 9; ++i) {
      VideoFrameDesc frame = Request(CORE_PIXFMT_RGB32);
      ASSERT_EQ(decoder->Decode(packets[i].data(), static_cast<int>(packets[i].size()), &frame), S_OK);
      EXPECT_EQ(frame.pitch[0], width * 4);
    }
    for (std::size_t i = 9; i < packets.size(); ++i) {
      VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
      ASSERT_EQ(decoder->Decode(packets[i].data(), static_cast<int>(packets[i].size()), &frame), S_OK);
      expectPicture(frame, static_cast<int>(i) - 1);
    }
    drain(kPictures - 1);
    feed(0, packets.size(), CORE_PIXFMT_YV12);
    drain(kPictures - 1);
    // Init again while the last picture is still described, then Reset and Init.
    const FrameSize frameSize{width, height};
    ASSERT_EQ(decoder->Init(&frameSize), S_OK);
    feed(0, 10, CORE_PIXFMT_YV12);
    ASSERT_EQ(decoder->Reset(), S_OK);
    ASSERT_EQ(decoder->Init(&frameSize), S_OK);
    feed(0, packets.size(), CORE_PIXFMT_YV12);
    drain(kPictures - 1);
  }
}

TEST_F(MpegVideoStreams, PacketsBeforeTheFirstSequenceHeaderNeedMoreInput) {
  const std::vector<Bytes> packets = Encode("late_start", "-c:v mpeg1video -g 100 -bf 0");
  ASSERT_GT(packets.size(), 4u);
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(decoder->Decode(packets[i].data(), static_cast<int>(packets[i].size()), &frame), S_FALSE) << i;
  }
  EXPECT_EQ(frame.plane[0], nullptr);
}

TEST_F(MpegVideoStreams, AnMpeg2StreamYieldsNoPicture) {
  const std::vector<Bytes> packets = Encode("mpeg2", "-c:v mpeg2video -g 6 -bf 2");
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
  int refused = 0;
  for (const Bytes& packet : packets) {
    VideoPacketOutline outline;
    OutlineVideoPacket(packet.data(), packet.size(), kWidth, kHeight, &outline);
    const bool hasSequenceHeader = outline.firstSequenceHeader < packet.size();
    const HRESULT hr = decoder->Decode(packet.data(), static_cast<int>(packet.size()), &frame);
    EXPECT_EQ(hr, hasSequenceHeader ? E_FAIL : S_FALSE);
    refused += hr == E_FAIL;
  }
  EXPECT_GE(refused, 4);
  EXPECT_NE(decoder->Decode(nullptr, 0, &frame), S_OK);
}

TEST_F(MpegVideoStreams, LayoutFollowsTheRequestedFormat) {
  const std::vector<Bytes> packets = Encode("red", "-c:v mpeg1video -q:v 2 -bf 0", nullptr, "176x144", "color=c=red");
  ASSERT_GE(packets.size(), 4u);
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
  ASSERT_EQ(decoder->Decode(packets[0].data(), static_cast<int>(packets[0].size()), &frame), S_FALSE);
  ASSERT_EQ(decoder->Decode(packets[1].data(), static_cast<int>(packets[1].size()), &frame), S_OK);
  EXPECT_EQ(frame.pitch[0], 192);
  EXPECT_EQ(frame.pitch[1], 96);
  // Y, V, U in one buffer, each plane after the rows of the one before
  // (and the rows libavcodec decodes below the picture).
  EXPECT_GE(frame.plane[1], frame.plane[0] + 192 * kHeight);
  EXPECT_GE(frame.plane[2], frame.plane[1] + 96 * kHeight / 2);
  EXPECT_LT(frame.plane[2], frame.plane[0] + 192 * (kHeight + 32) + 96 * (kHeight + 32));
  EXPECT_EQ(frame.plane[3], nullptr);
  // V above U: red has V well above U.
  EXPECT_GT(frame.plane[1][0], 200);
  EXPECT_LT(frame.plane[2][0], 128);

  frame.format = CORE_PIXFMT_RGB32;
  ASSERT_EQ(decoder->Decode(packets[2].data(), static_cast<int>(packets[2].size()), &frame), S_OK);
  EXPECT_EQ(frame.format, CORE_PIXFMT_RGB32);
  EXPECT_EQ(frame.width[0], kWidth);
  EXPECT_EQ(frame.pitch[0], kWidth * 4);
  EXPECT_EQ(frame.plane[1], nullptr);
  EXPECT_EQ(frame.pitch[1], 0);
  const BYTE* pixel = frame.plane[0] + 10 * frame.pitch[0] + 40;
  EXPECT_LT(pixel[0], 16);   // blue
  EXPECT_LT(pixel[1], 16);   // green
  EXPECT_GT(pixel[2], 240);  // red
  EXPECT_EQ(pixel[3], 255);

  frame.format = CORE_PIXFMT_YUY2;
  ASSERT_EQ(decoder->Decode(packets[3].data(), static_cast<int>(packets[3].size()), &frame), S_OK);
  EXPECT_EQ(frame.pitch[0], kWidth * 2);
}

TEST_F(MpegVideoStreams, Yv12LumaPitchIsRoundedToThirtyTwo) {
  const struct {
    int width;
    int lumaPitch;
  } cases[] = {{720, 736}, {704, 704}};
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x32";
    const std::vector<Bytes> packets = Encode("width" + std::to_string(c.width), "-c:v mpeg1video -bf 0", nullptr, size);
    ASSERT_GE(packets.size(), 2u);
    auto decoder = MakeDecoder(c.width, 32);
    ASSERT_TRUE(decoder);
    VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
    decoder->Decode(packets[0].data(), static_cast<int>(packets[0].size()), &frame);
    ASSERT_EQ(decoder->Decode(packets[1].data(), static_cast<int>(packets[1].size()), &frame), S_OK);
    EXPECT_EQ(frame.pitch[0], c.lumaPitch);
    EXPECT_EQ(frame.pitch[1], c.lumaPitch / 2);
    EXPECT_EQ(frame.pitch[2], c.lumaPitch / 2);
    EXPECT_EQ(frame.width[1], c.width / 2);
    EXPECT_EQ(frame.height[2], 16);
  }
}

TEST_F(MpegVideoStreams, DamagedAndTruncatedPacketsFailNoWorse) {
  std::vector<Bytes> packets = Encode("damaged", "-c:v mpeg1video -g 6 -bf 2");
  for (std::size_t i = 2; i < packets.size(); i += 3) {
    Bytes& packet = packets[i];
    for (std::size_t at = packet.size() / 3; at < packet.size(); at += 7) packet[at] ^= 0x5A;
  }
  for (std::size_t i = 4; i < packets.size(); i += 5) packets[i].resize(packets[i].size() / 2);
  packets.push_back(Bytes{0x00, 0x00, 0x01});
  packets.push_back(Bytes{0x00, 0x00, 0x01, 0xB3, 0x0B});
  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
  int pictures = 0;
  for (const Bytes& packet : packets) {
    const HRESULT hr = decoder->Decode(packet.data(), static_cast<int>(packet.size()), &frame);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE || hr == E_FAIL);
    if (hr == S_OK) {
      ++pictures;
      EXPECT_EQ(frame.width[0], kWidth);
      EXPECT_EQ(frame.height[0], kHeight);
    }
  }
  EXPECT_GT(pictures, 0);
}

TEST(VideoDecoderMpeg2, RefusesCallsItCannotServe) {
  const BYTE someData[] = {0x00, 0x00, 0x01, 0xB3};
  auto fresh = MakeComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2);
  ASSERT_TRUE(fresh);
  VideoFrameDesc frame = Request(CORE_PIXFMT_YV12);
  EXPECT_EQ(fresh->Decode(someData, sizeof someData, &frame), E_FAIL);  // before Init
  for (const FrameSize bad : {FrameSize{0, 144}, FrameSize{176, 0}, FrameSize{65536, 16}, FrameSize{-1, -1}}) {
    EXPECT_EQ(fresh->Init(&bad), E_FAIL);
    EXPECT_EQ(fresh->Decode(someData, sizeof someData, &frame), E_FAIL);
  }
  EXPECT_EQ(fresh->Init(nullptr), E_FAIL);

  auto decoder = MakeDecoder();
  ASSERT_TRUE(decoder);
  for (const int format : {CORE_PIXFMT_NONE, CORE_PIXFMT_UYVY, CORE_PIXFMT_I420, CORE_PIXFMT_YVYU,
                           CORE_PIXFMT_YUV420P, 11, -1}) {
    VideoFrameDesc request = Request(format);
    EXPECT_EQ(decoder->Decode(someData, sizeof someData, &request), E_FAIL) << format;
  }
  EXPECT_EQ(decoder->Decode(someData, sizeof someData, nullptr), E_FAIL);
  EXPECT_EQ(decoder->Decode(nullptr, 4, &frame), E_FAIL);
  EXPECT_EQ(decoder->Decode(someData, -1, &frame), E_FAIL);
  EXPECT_EQ(decoder->Decode(someData, sizeof someData, &frame), S_FALSE);
  EXPECT_EQ(decoder->Reset(), S_OK);
  EXPECT_EQ(decoder->Decode(someData, sizeof someData, &frame), E_FAIL);  // after Reset
  EXPECT_EQ(decoder->Reset(), S_OK);
}

}  // namespace
