// The MPEG-1 video decoder component fed the same stream cut in other ways
// than one picture a packet: several pictures a packet, or pieces of a
// fixed size cut anywhere. No picture is lost, none fails, and every one
// equals the ffmpeg program's decoding, in display order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codec/video_decoder_mpeg2.h"
#include "kit/media/packet_queue.h"
#include "support/component_ref.h"
#include "tests/core/codec/packed_yuv420.h"
#include "tests/core/codec/scratch_suite.h"

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;
constexpr int kPictures = 25;
constexpr std::size_t kPictureBytes = kWidth * kHeight * 3 / 2;

std::vector<Bytes> PicturesPerPacket(const std::vector<Bytes>& pictures, std::size_t perPacket) {
  std::vector<Bytes> packets;
  for (std::size_t i = 0; i < pictures.size(); i += perPacket) {
    Bytes packet;
    for (std::size_t j = i; j < i + perPacket && j < pictures.size(); ++j) {
      packet.insert(packet.end(), pictures[j].begin(), pictures[j].end());
    }
    packets.push_back(packet);
  }
  return packets;
}

std::vector<Bytes> Pieces(const Bytes& stream, std::size_t bytes) {
  std::vector<Bytes> pieces;
  for (std::size_t at = 0; at < stream.size(); at += bytes) {
    pieces.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                        stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + bytes)));
  }
  return pieces;
}

class MpegVideoPieces : public ScratchSuite {
 protected:
  // Groups of 12 with two B pictures between references (the last group
  // opens with leading B pictures), and ffmpeg's decoding as yuv420p.
  static void SetUpTestSuite() {
    ScratchSuite::SetUpTestSuite();
    const std::string file = folder_->File("pieces.m1v");
    const std::string raw = folder_->File("pieces.yuv");
    ASSERT_TRUE(RunFfmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -frames:v " + std::to_string(kPictures) +
                          " -c:v mpeg1video -q:v 4 -g 12 -bf 2 -f rawvideo " + file));
    ASSERT_TRUE(RunFfmpeg("-i " + file + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + raw));
    stream_ = ReadBytes(file);
    reference_ = ReadBytes(raw);
  }

  // Feeds every packet, then calls without data until none is left; each
  // call hands out at most the one picture it describes.
  static std::vector<Bytes> DecodeAll(IVideoDecoder_MPEG2& decoder, const std::vector<Bytes>& packets) {
    std::vector<Bytes> pictures;
    VideoFrameDesc frame{};
    frame.format = CORE_PIXFMT_YV12;
    for (const Bytes& packet : packets) {
      const HRESULT hr = decoder.Decode(packet.data(), static_cast<int>(packet.size()), &frame);
      EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << "packet of " << packet.size() << " bytes: " << hr;
      if (hr == S_OK) pictures.push_back(PackedYuv420(frame));
    }
    HRESULT hr = S_OK;
    while ((hr = decoder.Decode(nullptr, 0, &frame)) == S_OK) pictures.push_back(PackedYuv420(frame));
    EXPECT_EQ(hr, S_FALSE);
    return pictures;
  }

  static void ExpectFfmpegsPictures(const std::vector<Bytes>& pictures) {
    ASSERT_EQ(reference_.size(), kPictures * kPictureBytes);
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      ASSERT_EQ(pictures[i].size(), kPictureBytes);
      EXPECT_EQ(std::memcmp(pictures[i].data(), reference_.data() + i * kPictureBytes, kPictureBytes), 0)
          << "picture " << i;
    }
  }

  inline static Bytes stream_;
  inline static Bytes reference_;
};

TEST_F(MpegVideoPieces, SeveralPicturesAPacketAndPiecesOfAnySizeGiveEveryPictureInDisplayOrder) {
  const std::vector<Bytes> pictures = SplitMpegVideoPictures(stream_);
  ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
  struct Cut {
    std::string name;
    std::vector<Bytes> packets;
  };
  std::vector<Cut> cuts;
  for (const std::size_t perPacket : {1, 2, 3}) {
    cuts.push_back({std::to_string(perPacket) + " pictures a packet", PicturesPerPacket(pictures, perPacket)});
  }
  for (const std::size_t bytes : {2048, 1, 7, 1000, 4096, 20000}) {
    cuts.push_back({"pieces of " + std::to_string(bytes) + " bytes", Pieces(stream_, bytes)});
  }
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    auto decoder = MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, FrameSize{kWidth, kHeight});
    ASSERT_TRUE(decoder);
    ExpectFfmpegsPictures(DecodeAll(*decoder, cut.packets));
  }
}

// One picture a packet: each picture comes out with the packet after its
// own, the last one with the first call without data.
TEST_F(MpegVideoPieces, OnePictureAPacketComesOutOnePacketLate) {
  const std::vector<Bytes> pictures = SplitMpegVideoPictures(stream_);
  auto decoder = MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, FrameSize{kWidth, kHeight});
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->PictureDelay(), 1);
  VideoFrameDesc frame{};
  frame.format = CORE_PIXFMT_YV12;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const HRESULT hr = decoder->Decode(pictures[i].data(), static_cast<int>(pictures[i].size()), &frame);
    EXPECT_EQ(hr, i == 0 ? S_FALSE : S_OK) << i;
  }
  EXPECT_EQ(decoder->Decode(nullptr, 0, &frame), S_OK);
  EXPECT_EQ(decoder->Decode(nullptr, 0, &frame), S_FALSE);
}

// A packet that would queue more pictures than the bound fails, and leaves
// what was queued and held as it was: the stream goes on to its end.
TEST_F(MpegVideoPieces, APacketBeyondTheQueuesBoundFailsAndLosesNothingHeld) {
  const std::vector<Bytes> pictures = SplitMpegVideoPictures(stream_);
  Bytes tooMany;
  while (SplitMpegVideoPictures(tooMany).size() <= PacketQueue::kMaxPictures) {
    tooMany.insert(tooMany.end(), stream_.begin(), stream_.end());
  }
  auto decoder = MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, FrameSize{kWidth, kHeight});
  ASSERT_TRUE(decoder);
  std::vector<Bytes> decoded;
  VideoFrameDesc frame{};
  frame.format = CORE_PIXFMT_YV12;
  // Three pictures a packet, so that pictures wait in the queue.
  const std::vector<Bytes> packets = PicturesPerPacket(pictures, 3);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (i == 4) {
      EXPECT_EQ(decoder->Decode(tooMany.data(), static_cast<int>(tooMany.size()), &frame), E_FAIL);
    }
    const HRESULT hr = decoder->Decode(packets[i].data(), static_cast<int>(packets[i].size()), &frame);
    ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << i;
    if (hr == S_OK) decoded.push_back(PackedYuv420(frame));
  }
  while (decoder->Decode(nullptr, 0, &frame) == S_OK) decoded.push_back(PackedYuv420(frame));
  ExpectFfmpegsPictures(decoded);
}

}  // namespace
