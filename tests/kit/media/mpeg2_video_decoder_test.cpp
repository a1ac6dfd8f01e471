#include "kit/media/mpeg2_video_decoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kit/media/media_status.h"
#include "tests/core/codec/codec_fixtures.h"

namespace {

constexpr int kPictures = 12;

std::vector<Bytes> EncodeMpeg1(const ScratchFolder& folder, int width, int height, Bytes* reference = nullptr) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string stream = folder.File(size + ".m1v");
  EXPECT_TRUE(RunFfmpeg("-f lavfi -i testsrc=size=" + size + ":rate=25 -frames:v " + std::to_string(kPictures) +
                        " -c:v mpeg1video -q:v 4 -g 6 -bf 2 -f rawvideo " + stream));
  if (reference != nullptr) {
    const std::string raw = folder.File(size + ".yuv");
    EXPECT_TRUE(RunFfmpeg("-i " + stream + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + raw));
    *reference = ReadBytes(raw);
  }
  return SplitMpegVideoPictures(ReadBytes(stream));
}

// Whether the output picture's pitches (luma: width rounded up to 32;
// chroma: half of it) are multiples of every linesize alignment that
// libavcodec's MPEG-1 decoder asks for at this size.
bool PitchesMeetLibavcodecsAlignment(int width, int height) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  int alignedWidth = width;
  int alignedHeight = height;
  int alignment[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(context, &alignedWidth, &alignedHeight, alignment);
  avcodec_free_context(&context);
  const int luma = (width + 31) / 32 * 32;
  const int pitches[3] = {luma, luma / 2, luma / 2};
  for (int p = 0; p < 3; ++p) {
    if (alignment[p] < 1 || pitches[p] % alignment[p] != 0) return false;
  }
  return true;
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

// A size whose output pitches meet every alignment libavcodec asks for is
// decoded into the decoder's own buffers with those pitches, whatever rows
// and pitches libavcodec would choose itself, and handed out in the output's
// plane order (Y, V, U) with room for the rows libavcodec writes below the
// picture; any other size is decoded into libavcodec's buffers and copied
// into the output picture. Both are bit-exact against the ffmpeg program
// (the same libavcodec decoder with the same IDCT on this machine). With
// libavcodec's alignment of 64 (x86-64 with AVX-512), 640 (pitches 640 and
// 320) meets it and 720 (736 and 368) does not.
TEST(Mpeg2VideoDecoder, DecodesInPlaceOnlyWherePitchesMeetLibavcodecsAlignment) {
  ScratchFolder folder;
  const struct {
    int width, height;
    int paddedRows;  // libavcodec's aligned height
  } cases[] = {
      {640, 480, 480}, {720, 576, 576}, {255, 96, 96},     {176, 144, 160},
      {257, 64, 64},   {720, 40, 64},   {1920, 1080, 1088},
  };
  EXPECT_TRUE(PitchesMeetLibavcodecsAlignment(640, 480));
  EXPECT_FALSE(PitchesMeetLibavcodecsAlignment(720, 576));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const bool inPlace = PitchesMeetLibavcodecsAlignment(c.width, c.height);
    Bytes reference;
    const std::vector<Bytes> packets = EncodeMpeg1(folder, c.width, c.height, &reference);
    ASSERT_GE(packets.size(), 3u);
    const std::size_t lumaBytes = static_cast<std::size_t>(c.width) * c.height;
    const std::size_t chromaBytes = static_cast<std::size_t>((c.width + 1) / 2) * ((c.height + 1) / 2);
    ASSERT_EQ(reference.size(), kPictures * (lumaBytes + 2 * chromaBytes));
    Yv12Decoder d(c.width, c.height);
    BYTE* picture = nullptr;
    EXPECT_EQ(d.Decode(&packets[0], &picture), KIT_ERR_NOT_ENOUGH_DATA);
    std::size_t delivered = 0;
    const auto check = [&] {
      const int planes[3] = {0, d.output.UPlane(), d.output.VPlane()};
      const unsigned char* expected = reference.data() + delivered * (lumaBytes + 2 * chromaBytes);
      for (int p = 0; p < 3; ++p) {
        const int width = p == 0 ? c.width : (c.width + 1) / 2;
        const int height = p == 0 ? c.height : (c.height + 1) / 2;
        const int pitch = d.output.PlanePitch(planes[p]);
        for (int row = 0; row < height; ++row) {
          ASSERT_EQ(std::memcmp(d.lastPlanes[planes[p]] + static_cast<std::ptrdiff_t>(row) * pitch, expected, width), 0)
              << "picture " << delivered << " plane " << p << " row " << row;
          expected += width;
        }
      }
      EXPECT_EQ(picture != d.output.PlanePointer(0), inPlace) << delivered;
      if (inPlace) {
        const std::ptrdiff_t luma = static_cast<std::ptrdiff_t>(d.output.PlanePitch(0)) * c.paddedRows;
        const std::ptrdiff_t chroma = static_cast<std::ptrdiff_t>(d.output.PlanePitch(1)) * (c.paddedRows / 2);
        EXPECT_GE(d.lastPlanes[1] - d.lastPlanes[0], luma) << delivered;  // V after Y's padded rows
        EXPECT_GE(d.lastPlanes[2] - d.lastPlanes[1], chroma) << delivered;
        for (BYTE* plane : d.lastPlanes) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane) % 64, 0u);
      }
      ++delivered;
    };
    for (std::size_t i = 1; i < packets.size(); ++i) {
      ASSERT_EQ(d.Decode(&packets[i], &picture), KIT_OK);
      check();
    }
    while (d.Decode(nullptr, &picture) == KIT_OK) check();
    EXPECT_EQ(delivered, static_cast<std::size_t>(kPictures));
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

namespace {

// MPEG-1 sequence headers carry 12-bit sizes: the one limit of the MPEG-1
// path, which the component relies on.
TEST(Mpeg2VideoDecoder, InitTakesSizesUpTo4095ASide) {
  const struct {
    int width, height;
    int status;
  } cases[] = {{4095, 4095, KIT_OK}, {1, 1, KIT_OK},     {4096, 16, KIT_ERR_INVALID_PARAMS},
               {16, 4096, KIT_ERR_INVALID_PARAMS},       {0, 16, KIT_ERR_INVALID_PARAMS},
               {65535, 65535, KIT_ERR_INVALID_PARAMS}};
  for (const auto& c : cases) {
    MPEG2VideoDecoder decoder;
    VideoDecoderParams params;
    params.width = c.width;
    params.height = c.height;
    params.streamType = KIT_STREAM_MPEG1_VIDEO;
    EXPECT_EQ(decoder.Init(params), c.status) << c.width << "x" << c.height;
    EXPECT_EQ(decoder.HasInstance(), c.status == KIT_OK);
  }
}

}  // namespace
