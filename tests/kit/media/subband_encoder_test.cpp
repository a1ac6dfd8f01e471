#include "kit/media/subband_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/media/media_status.h"

namespace {

// One frame of interleaved PCM: silence, which leaves most of the frame to
// the zero fill, or white noise, which the allocation spends every bit on.
std::vector<std::int16_t> FramePcm(const SubbandEncoder& encoder, int channels, bool loud) {
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(encoder.SamplesPerFrame()) * channels);
  std::uint32_t state = 1;
  for (std::int16_t& sample : pcm) {
    state = state * 1664525u + 1013904223u;
    sample = loud ? static_cast<std::int16_t>(state >> 16) : 0;
  }
  return pcm;
}

// A frame codes whole into room of its length and not at all into less:
// the encoder writes nothing past the room (each buffer is exactly its size,
// so the address sanitizer sees a stray byte) and stays usable after.
TEST(SubbandEncoder, AFrameThatDoesNotFitFailsInsteadOfBeingCut) {
  // 48 kHz has no padding slots: every frame has the same length.
  const struct {
    int layer;
    bool checksum;
    std::size_t frameBytes;
  } layouts[] = {{1, false, 192}, {1, true, 192}, {2, false, 576}, {2, true, 576}};
  for (const auto& layout : layouts) {
    for (const bool loud : {false, true}) {
      SCOPED_TRACE(testing::Message() << "layer " << layout.layer << " checksum " << layout.checksum << " loud " << loud);
      SubbandEncoder encoder;
      ASSERT_EQ(encoder.Init({layout.layer, 2, 48000, 192, layout.checksum}), KIT_OK);
      const std::vector<std::int16_t> pcm = FramePcm(encoder, 2, loud);
      for (const std::size_t room : {layout.frameBytes - 1, std::size_t{5}, std::size_t{1}}) {
        std::vector<BYTE> out(room);
        EXPECT_EQ(encoder.EncodeFrame(pcm.data(), out.data(), room), 0u) << room;
      }
      std::vector<BYTE> out(layout.frameBytes);
      ASSERT_EQ(encoder.EncodeFrame(pcm.data(), out.data(), out.size()), layout.frameBytes);
      EXPECT_EQ(out[0], 0xFF);
      EXPECT_EQ(out[1] & 0xF0, 0xF0);
    }
  }
}

}  // namespace
