// The records and codes a host compiles against: their field order, their
// 64-bit layout and their values are part of the library's face.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/command_requests.h"
#include "engine/morvavid.h"

namespace {

struct Field {
  const char* name;
  std::size_t offset;
  std::size_t expected;
};

void ExpectLayout(const Field* fields, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(fields[i].offset, fields[i].expected) << fields[i].name;
}

TEST(HostRecords, VideoInfoFieldsInOrder) {
  const Field fields[] = {
      {"width", offsetof(VideoInfo, width), 0},
      {"height", offsetof(VideoInfo, height), 4},
      {"rate", offsetof(VideoInfo, rate), 8},
      {"scale", offsetof(VideoInfo, scale), 12},
      {"audioSamplesPerSecond", offsetof(VideoInfo, audioSamplesPerSecond), 16},
      {"audioChannels", offsetof(VideoInfo, audioChannels), 20},
      {"duration", offsetof(VideoInfo, duration), 24},
      {"frameCount", offsetof(VideoInfo, frameCount), 32},
  };
  ExpectLayout(fields, std::size(fields));
  EXPECT_EQ(sizeof(VideoInfo), 40u);
}

TEST(HostRecords, FrameRequestFieldsInOrder) {
  const Field fields[] = {
      {"destination", offsetof(FrameRequest, destination), 0},
      {"unused", offsetof(FrameRequest, unused), 8},
      {"pitch", offsetof(FrameRequest, pitch), 12},
      {"width", offsetof(FrameRequest, width), 16},
      {"height", offsetof(FrameRequest, height), 20},
      {"pixelFormat", offsetof(FrameRequest, pixelFormat), 24},
      {"time", offsetof(FrameRequest, time), 32},
      {"frameNumber", offsetof(FrameRequest, frameNumber), 40},
  };
  ExpectLayout(fields, std::size(fields));
  EXPECT_EQ(sizeof(FrameRequest), 48u);
}

TEST(HostRecords, CommandRequestsFieldsInOrder) {
  const Field fields[] = {
      {"OpenRequest.path", offsetof(OpenRequest, path), 0},
      {"OpenRequest.hostReader", offsetof(OpenRequest, hostReader), 520},
      {"OpenRequest.hostSound", offsetof(OpenRequest, hostSound), 528},
      {"SeekRequest.position", offsetof(SeekRequest, position), 0},
      {"SeekRequest.mode", offsetof(SeekRequest, mode), 8},
  };
  ExpectLayout(fields, std::size(fields));
  EXPECT_EQ(std::size(OpenRequest{}.path), 260u);
}

TEST(HostRecords, CodesAndVersions) {
  const struct {
    const char* name;
    long long value;
    long long expected;
  } codes[] = {
      {"MORVA_E_NOT_INITIALIZED", static_cast<DWORD>(MORVA_E_NOT_INITIALIZED), 0x85861020},
      {"MORVA_E_UNSUPPORTED_VERSION", static_cast<DWORD>(MORVA_E_UNSUPPORTED_VERSION), 0x85861030},
      {"MORVA_E_OUTOFMEMORY", static_cast<DWORD>(MORVA_E_OUTOFMEMORY), 0x85861031},
      {"MORVA_E_OPEN_FAILED", static_cast<DWORD>(MORVA_E_OPEN_FAILED), 0x85861040},
      {"MORVA_E_NOT_OPEN", static_cast<DWORD>(MORVA_E_NOT_OPEN), 0x85861041},
      {"MORVA_VIDEO2_VERSION", MORVA_VIDEO2_VERSION, 0x02010513},
      {"MORVA_VIDEO2_VERSION_NUMBER", MORVA_VIDEO2_VERSION_NUMBER, 0x02010513},
      {"MORVA_VIDEO2_VERSION_MAJOR", MORVA_VIDEO2_VERSION_MAJOR, 2},
      {"MORVA_VIDEO2_VERSION_MINOR", MORVA_VIDEO2_VERSION_MINOR, 1},
      {"MORVA_VIDEO2_VERSION_PATCH", MORVA_VIDEO2_VERSION_PATCH, 5},
      {"MORVA_PIXFMT_RGB32", MORVA_PIXFMT_RGB32, 1},
      {"MORVA_PIXFMT_RGB565", MORVA_PIXFMT_RGB565, 3},
      {"MORVA_PIXFMT_RGB555", MORVA_PIXFMT_RGB555, 4},
      {"MORVA_PIXFMT_ARGB32", MORVA_PIXFMT_ARGB32, 5},
      {"MORVA_SEEK_TIME", MORVA_SEEK_TIME, 0},
      {"MORVA_SEEK_FRAME", MORVA_SEEK_FRAME, 1},
  };
  for (const auto& c : codes) EXPECT_EQ(c.value, c.expected) << c.name;
  for (const HRESULT failure : {MORVA_E_NOT_INITIALIZED, MORVA_E_UNSUPPORTED_VERSION, MORVA_E_OUTOFMEMORY,
                                MORVA_E_OPEN_FAILED, MORVA_E_NOT_OPEN}) {
    EXPECT_TRUE(FAILED(failure));
  }
}

}  // namespace
