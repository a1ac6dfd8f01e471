#include "kit/media/mpeg_video_syntax.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Picture headers: start code 00 00 01 00, then the temporal reference
// (10 bits) and the coding type (3 bits) in the next two bytes.
constexpr BYTE kI[] = {0, 0, 1, 0x00, 0x00, 0x08, 0xFF, 0xF8};
constexpr BYTE kP[] = {0, 0, 1, 0x00, 0x00, 0x10, 0xFF, 0xF8};
constexpr BYTE kB[] = {0, 0, 1, 0x00, 0x40, 0x18, 0xFF, 0xF8};
constexpr BYTE kSlice[] = {0, 0, 1, 0x01, 0x12, 0x34};
constexpr BYTE kGroup[] = {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00};
constexpr BYTE kSequence[] = {0, 0, 1, 0xB3, 0x14, 0x00, 0xF0, 0x13, 0xFF, 0xFF, 0xE0, 0x18};
constexpr BYTE kCutPicture[] = {0, 0, 1, 0x00, 0x40};

struct Case {
  const char* name;
  std::vector<std::vector<BYTE>> parts;
  bool onlyB;
};

TEST(MpegVideoSyntax, HoldsOnlyBPicturesTellsPicturesNoOtherOneNeeds) {
  const auto part = [](const auto& bytes) { return std::vector<BYTE>(std::begin(bytes), std::end(bytes)); };
  const Case cases[] = {
      {"one B picture", {part(kB), part(kSlice)}, true},
      {"two B pictures", {part(kB), part(kSlice), part(kB), part(kSlice)}, true},
      {"B after a group header", {part(kGroup), part(kB), part(kSlice)}, true},
      {"I picture", {part(kI), part(kSlice)}, false},
      {"P picture", {part(kP), part(kSlice)}, false},
      {"B then P", {part(kB), part(kSlice), part(kP), part(kSlice)}, false},
      {"B with a sequence header", {part(kSequence), part(kB), part(kSlice)}, false},
      {"slices only", {part(kSlice)}, false},
      {"picture header cut before its type", {part(kCutPicture)}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> data;
    for (const auto& bytes : c.parts) data.insert(data.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(HoldsOnlyBPictures(data.data(), data.size()), c.onlyB) << c.name;
  }
}

}  // namespace
