#include "kit/media/mpeg2_video_decoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kit/media/media_status.h"
#include "tests/core/codec/codec_fixtures.h"

namespace {

constexpr int kPictures = 12;

std::vector<Bytes> EncodeMpeg1(const ScratchFolder& folder, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string stream = folder.File(size + ".m1v");
  EXPECT_TRUE(RunFfmpeg("-f lavfi -i testsrc=size=" + size + ":rate=25 -frames:v " + std::to_string(kPictures) +
                        " -c:v mpeg1video -q:v 4 -g 6 -bf 2 -f rawvideo " + stream));
  return SplitMpegVideoPictures(ReadBytes(stream));
}

struct Yv12Decoder {
  MPEG2VideoDecoder decoder;
  VideoData output;
  MediaData input;

  Yv12Decoder(int width, int height) {
    output.SetAlignment(16);
    EXPECT_EQ(output.Init(width, height, VideoColorFormat::YV12), KIT_OK);
    EXPECT_EQ(output.Alloc(), KIT_OK);
    VideoDecoderParams params;
    params.width = width;
    params.height = height;
    params.streamType = KIT_STREAM_MPEG1_VIDEO;
    EXPECT_EQ(decoder.Init(params), KIT_OK);
  }

  int Decode(const Bytes* packet, BYTE** picture) {
    BYTE* planes[VideoData::kMaxPlanes] = {};
    int status = KIT_OK;
    if (packet == nullptr) {
      status = decoder.GetFrame(nullptr, &output, planes);
    } else {
      input.SetBuffer(const_cast<BYTE*>(packet->data()), packet->size(), packet->size());
      status = decoder.GetFrame(&input, &output, planes);
    }
    if (status == KIT_OK) {
      *picture = planes[0];
      lastPlanes.assign(planes, planes + VideoData::kMaxPlanes);
    }
    return status;
  }

  std::vector<BYTE*> lastPlanes;
};

// Every size is decoded into the decoder's own buffers with the output
// picture's pitches, whatever rows and pitches libavcodec would choose
// itself, and handed out in the output's plane order (Y, V, U) with room
// for the rows libavcodec writes below the picture.
TEST(Mpeg2VideoDecoder, DecodesEverySizeInPlaceWithTheOutputPitches) {
  ScratchFolder folder;
  const struct {
    int width, height;
    int paddedRows;  // libavcodec's aligned height
  } cases[] = {
      {640, 480, 480}, {255, 96, 96}, {176, 144, 160}, {257, 64, 64}, {720, 40, 64}, {1920, 1080, 1088},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<Bytes> packets = EncodeMpeg1(folder, c.width, c.height);
    ASSERT_GE(packets.size(), 3u);
    Yv12Decoder d(c.width, c.height);
    BYTE* picture = nullptr;
    EXPECT_EQ(d.Decode(&packets[0], &picture), KIT_ERR_NOT_ENOUGH_DATA);
    for (std::size_t i = 1; i < packets.size(); ++i) {
      ASSERT_EQ(d.Decode(&packets[i], &picture), KIT_OK);
      EXPECT_NE(picture, d.output.PlanePointer(0)) << i;
      const std::ptrdiff_t lumaBytes = static_cast<std::ptrdiff_t>(d.output.PlanePitch(0)) * c.paddedRows;
      const std::ptrdiff_t chromaBytes = static_cast<std::ptrdiff_t>(d.output.PlanePitch(1)) * (c.paddedRows / 2);
      EXPECT_GE(d.lastPlanes[1] - d.lastPlanes[0], lumaBytes) << i;  // V after Y's padded rows
      EXPECT_GE(d.lastPlanes[2] - d.lastPlanes[1], chromaBytes) << i;
      for (BYTE* plane : d.lastPlanes) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane) % 32, 0u);
    }
  }
}

// A picture handed out stays intact while later calls decode without
// delivering: here the restart after draining decodes an I picture into a
// pooled buffer and reports "more input needed".
TEST(Mpeg2VideoDecoder, ADeliveredPictureStaysUntilTheNextOneIsDelivered) {
  ScratchFolder folder;
  const std::vector<Bytes> packets = EncodeMpeg1(folder, 256, 192);
  ASSERT_GE(packets.size(), 3u);
  Yv12Decoder d(256, 192);
  BYTE* picture = nullptr;
  BYTE* last = nullptr;
  for (const Bytes& packet : packets) {
    if (d.Decode(&packet, &picture) == KIT_OK) last = picture;
  }
  while (d.Decode(nullptr, &picture) == KIT_OK) last = picture;
  ASSERT_NE(last, nullptr);
  // The luma plane: the rest lie in the same buffer.
  const Bytes kept(last, last + static_cast<std::size_t>(d.output.PlanePitch(0)) * 192);
  EXPECT_EQ(d.Decode(&packets[0], &picture), KIT_ERR_NOT_ENOUGH_DATA);
  EXPECT_EQ(std::memcmp(kept.data(), last, kept.size()), 0);
  // Close lets go of it; the decoder starts afresh after Init.
  ASSERT_EQ(d.decoder.Close(), KIT_OK);
  EXPECT_EQ(d.Decode(&packets[0], &picture), KIT_ERR_NOT_INITIALIZED);
}

}  // namespace

namespace {

// A packet holding two pictures gives both, one call after the other, and
// the packets after it lose nothing.
TEST(Mpeg2VideoDecoder, APacketWithTwoPicturesLosesNoneOfTheFollowingOnes) {
  ScratchFolder folder;
  std::vector<Bytes> packets = EncodeMpeg1(folder, 176, 144);
  ASSERT_GE(packets.size(), 6u);
  const std::size_t pictures = packets.size();
  packets[3].insert(packets[3].end(), packets[4].begin(), packets[4].end());
  packets.erase(packets.begin() + 4);

  Yv12Decoder d(176, 144);
  BYTE* picture = nullptr;
  std::size_t delivered = 0;
  for (const Bytes& packet : packets) {
    if (d.Decode(&packet, &picture) == KIT_OK) ++delivered;
  }
  while (d.Decode(nullptr, &picture) == KIT_OK) ++delivered;
  EXPECT_EQ(delivered, pictures);
}

}  // namespace
