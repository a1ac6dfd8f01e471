#include "kit/media/mpeg_audio_header.h"

#include <gtest/gtest.h>

namespace {

TEST(MpegAudioHeader, FrameLengthAndShapeFollowTheHeader) {
  const struct {
    BYTE bytes[4];
    int layer, sampleRate, channels, frameBytes, samples;
  } cases[] = {
      {{0xFF, 0xFF, 0x18, 0xC0}, 1, 32000, 1, 48, 384},     // MPEG-1 I, 32 kbit/s
      {{0xFF, 0xFD, 0xC4, 0x00}, 2, 48000, 2, 768, 1152},   // MPEG-1 II, 256 kbit/s
      {{0xFF, 0xFD, 0xC2, 0x00}, 2, 44100, 2, 836, 1152},   // ... with padding
      {{0xFF, 0xFB, 0x90, 0x44}, 3, 44100, 2, 417, 1152},   // MPEG-1 III, 128 kbit/s
      {{0xFF, 0xF3, 0x84, 0xC0}, 3, 24000, 1, 192, 576},    // MPEG-2 III, 64 kbit/s
      {{0xFF, 0xE3, 0x88, 0xC0}, 3, 8000, 1, 576, 576},     // MPEG-2.5 III, 64 kbit/s
      {{0xFF, 0xF5, 0x80, 0x00}, 2, 22050, 2, 417, 1152},   // MPEG-2 II, 64 kbit/s
  };
  for (const auto& c : cases) {
    MpegAudioHeader header{};
    ASSERT_TRUE(ParseMpegAudioHeader(c.bytes, &header)) << c.frameBytes;
    EXPECT_EQ(header.layer, c.layer);
    EXPECT_EQ(header.sampleRate, c.sampleRate);
    EXPECT_EQ(header.channels, c.channels);
    EXPECT_EQ(header.frameBytes, c.frameBytes);
    EXPECT_EQ(header.samplesPerFrame, c.samples);
  }
}

TEST(MpegAudioHeader, RefusesReservedAndFreeFormatHeaders) {
  const BYTE cases[][4] = {
      {0xFF, 0x7B, 0x90, 0x44},  // broken sync
      {0xFF, 0xEB, 0x90, 0x44},  // reserved version
      {0xFF, 0xF9, 0x90, 0x44},  // reserved layer
      {0xFF, 0xFB, 0xF0, 0x44},  // bit-rate index 15
      {0xFF, 0xFB, 0x00, 0x44},  // free format
      {0xFF, 0xFB, 0x9C, 0x44},  // reserved sample rate
  };
  for (const auto& bytes : cases) {
    MpegAudioHeader header{};
    EXPECT_FALSE(ParseMpegAudioHeader(bytes, &header)) << int{bytes[1]} << " " << int{bytes[2]};
  }
}

TEST(MpegAudioHeader, FindsTheFirstHeaderAfterJunk) {
  const BYTE data[] = {0x00, 0xFF, 0x12, 0xFF, 0xFB, 0x90, 0x44, 0x00};
  MpegAudioHeader header{};
  EXPECT_EQ(FindMpegAudioHeader(data, sizeof data, &header), 3u);
  EXPECT_EQ(FindMpegAudioHeader(data, 6, &header), 6u);  // header cut off
}

}  // namespace
