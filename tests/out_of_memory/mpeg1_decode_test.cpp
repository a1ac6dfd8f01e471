#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codec/video_decoder_mpeg2.h"
#include "support/component_ref.h"
#include "tests/core/codec/codec_fixtures.h"
#include "tests/core/codec/packed_yuv420.h"
#include "tests/out_of_memory/failing_new.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
// Enough for the decoder's queue to take new memory in the middle of a
// packet's pictures.
constexpr std::size_t kPictures = 150;

struct Decoded {
  std::vector<Bytes> pictures;
  int failedCalls = 0;
};

// One Decode call, with the `n`th allocation failing for n = 1, 2, ...
// until the call gets through. A call that fails must leave everything as
// it was, so the same data is given again.
HRESULT DecodeThroughFailures(IVideoDecoder_MPEG2& decoder, const Bytes* packet, VideoFrameDesc& frame,
                              Decoded& decoded, bool inject) {
  const BYTE* data = packet != nullptr ? packet->data() : nullptr;
  const int size = packet != nullptr ? static_cast<int>(packet->size()) : 0;
  for (long n = 1;; ++n) {
    const VideoFrameDesc before = frame;
    if (inject) failing_new::FailNth(n);
    const HRESULT hr = decoder.Decode(data, size, &frame);
    const bool failed = failing_new::Disarm();
    if (!failed || hr != E_FAIL) return hr;
    ++decoded.failedCalls;
    EXPECT_EQ(std::memcmp(&before, &frame, sizeof frame), 0) << "a failed call changed the description";
  }
}

Decoded DecodeAll(const std::vector<Bytes>& packets, bool inject) {
  Decoded decoded;
  auto decoder = MakeInitialisedComponent<IVideoDecoder_MPEG2>(CreateVideoDecoder_MPEG2, FrameSize{kWidth, kHeight});
  EXPECT_TRUE(decoder);
  if (!decoder) return decoded;
  VideoFrameDesc frame{};
  frame.format = CORE_PIXFMT_YV12;
  for (const Bytes& packet : packets) {
    const HRESULT hr = DecodeThroughFailures(*decoder, &packet, frame, decoded, inject);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
    if (hr == S_OK) decoded.pictures.push_back(PackedYuv420(frame));
  }
  // The pictures still held come out through calls without data.
  while (DecodeThroughFailures(*decoder, nullptr, frame, decoded, inject) == S_OK) {
    decoded.pictures.push_back(PackedYuv420(frame));
  }
  return decoded;
}

// The pictures `count` to a packet.
std::vector<Bytes> Grouped(const std::vector<Bytes>& pictures, std::size_t count) {
  std::vector<Bytes> packets;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (i % count == 0) packets.emplace_back();
    packets.back().insert(packets.back().end(), pictures[i].begin(), pictures[i].end());
  }
  return packets;
}

// The stream cut into pieces of `bytes` after `junk` bytes that come
// before its first sequence header.
std::vector<Bytes> Pieces(const std::vector<Bytes>& pictures, std::size_t junk, std::size_t bytes) {
  Bytes stream(junk, 0x5A);
  for (const Bytes& picture : pictures) stream.insert(stream.end(), picture.begin(), picture.end());
  std::vector<Bytes> pieces;
  for (std::size_t at = 0; at < stream.size(); at += bytes) {
    const auto begin = stream.begin() + static_cast<std::ptrdiff_t>(at);
    pieces.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(std::min(bytes, stream.size() - at)));
  }
  return pieces;
}

// Every allocation of every call fails in turn: the failed call reports
// E_FAIL, and given again the packet decodes, so the pictures are those of
// a decoding without failures, none lost, none twice.
TEST(Mpeg1DecodeOutOfMemory, FailedCallsKeepPacketsAndPictures) {
  ScratchFolder folder;
  const std::string stream = folder.File("b_pictures.m1v");
  ASSERT_TRUE(RunFfmpeg("-f lavfi -i testsrc=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                        ":rate=25 -frames:v " + std::to_string(kPictures) + " -c:v mpeg1video -q:v 4 -g 12 -bf 2 -f rawvideo " + stream));
  const std::vector<Bytes> pictures = SplitMpegVideoPictures(ReadBytes(stream));
  ASSERT_EQ(pictures.size(), kPictures);
  struct Case {
    const char* name;
    std::vector<Bytes> packets;
  };
  const Case cases[] = {
      {"one picture a packet", pictures},
      {"three pictures a packet", Grouped(pictures, 3)},
      {"pieces after data before the first header", Pieces(pictures, 5, 333)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded expected = DecodeAll(c.packets, false);
    ASSERT_EQ(expected.pictures.size(), kPictures);
    const Decoded decoded = DecodeAll(c.packets, true);
    EXPECT_GT(decoded.failedCalls, 0);
    EXPECT_EQ(decoded.pictures.size(), expected.pictures.size());
    EXPECT_TRUE(decoded.pictures == expected.pictures);
  }
}

}  // namespace
