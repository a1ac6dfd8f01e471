#include "kit/media/mpeg_video_syntax.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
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
// A sequence header of 320 x 240, one cut off inside its sizes, and
// sequence extensions (identifier 1) and another extension (identifier 2).
constexpr BYTE kSequence320[] = {0, 0, 1, 0xB3, 0x14, 0x00, 0xF0, 0x13};
constexpr BYTE kSequence352[] = {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0x13};
constexpr BYTE kSequenceCut[] = {0, 0, 1, 0xB3, 0x16, 0x00};
constexpr BYTE kSequenceExtension[] = {0, 0, 1, 0xB5, 0x14, 0x8A};
constexpr BYTE kSequenceExtensionCut[] = {0, 0, 1, 0xB5};
constexpr BYTE kDisplayExtension[] = {0, 0, 1, 0xB5, 0x24, 0x8A};

std::vector<BYTE> Join(const std::vector<std::vector<BYTE>>& parts) {
  std::vector<BYTE> data;
  for (const auto& bytes : parts) data.insert(data.end(), bytes.begin(), bytes.end());
  return data;
}

template <std::size_t N>
std::vector<BYTE> Part(const BYTE (&bytes)[N]) {
  return std::vector<BYTE>(bytes, bytes + N);
}

std::size_t NaiveStartCode(const std::vector<BYTE>& data, std::size_t from) {
  for (std::size_t at = from; at + 3 < data.size(); ++at) {
    if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) return at;
  }
  return data.size();
}

// Bytes of mostly 0 and 1 make prefixes, pairs of zeros and near misses at
// every offset, block boundaries and ends included.
TEST(MpegVideoSyntax, FindStartCodeFindsTheFirstPrefixFromEveryOffset) {
  std::mt19937 random(7);
  for (std::size_t size = 0; size < 80; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::vector<BYTE> data(size);
      for (BYTE& byte : data) {
        const unsigned draw = random() % 8;
        byte = static_cast<BYTE>(draw < 5 ? 0 : draw < 7 ? 1 : 0xB3);
      }
      for (std::size_t from = 0; from <= size; ++from) {
        ASSERT_EQ(FindStartCode(data.data(), data.size(), from), NaiveStartCode(data, from))
            << "size " << size << " from " << from;
      }
    }
  }
}

TEST(MpegVideoSyntax, FindStartCodeSkipsLongCodedData) {
  std::vector<BYTE> data(5000, 0x55);
  for (std::size_t i = 0; i < data.size(); i += 37) data[i] = 1;
  for (std::size_t i = 0; i < data.size(); i += 101) data[i] = 0;
  const std::size_t planted = 4321;
  data[planted] = data[planted + 1] = 0;
  data[planted + 2] = 1;
  EXPECT_EQ(FindStartCode(data.data(), data.size(), 0), planted);
  EXPECT_EQ(FindStartCode(data.data(), data.size(), planted + 1), data.size());
  // The code byte must lie inside the data.
  EXPECT_EQ(FindStartCode(data.data(), planted + 3, 0), planted + 3);
  EXPECT_EQ(FindStartCode(data.data(), planted + 4, 0), planted);
}

struct OutlineCase {
  const char* name;
  std::vector<std::vector<BYTE>> parts;
  bool sequenceExtension;
  bool otherSize;
  std::size_t firstSequenceHeader;  // SIZE_MAX: none
  std::vector<std::size_t> pictureEnds;  // SIZE_MAX: the size
};

TEST(MpegVideoSyntax, OutlineTellsWhatADecoderChecks) {
  constexpr std::size_t kEnd = SIZE_MAX;
  const auto s = Part(kSequence320);
  const auto i = Part(kI);
  const auto p = Part(kP);
  const auto slice = Part(kSlice);
  const auto group = Part(kGroup);
  const OutlineCase cases[] = {
      {"nothing", {}, false, false, kEnd, {kEnd}},
      {"no start code", {{0x12, 0x00, 0x00, 0x02, 0x00}}, false, false, kEnd, {kEnd}},
      {"one picture", {s, group, i, slice, slice}, false, false, 0, {kEnd}},
      {"bytes before the header", {{0xAA, 0xBB}, s, i, slice}, false, false, 2, {kEnd}},
      {"two pictures", {i, slice, p, slice}, false, false, kEnd, {14, kEnd}},
      {"a group opens the next picture", {i, slice, group, p, slice}, false, false, kEnd, {14, kEnd}},
      {"a header opens the next picture", {i, slice, s, p, slice}, false, false, 14, {14, kEnd}},
      {"headers without slices stay with the picture", {s, group, i, group, p, slice}, false, false, 0, {kEnd}},
      {"slices before a header", {slice, s, i, slice}, false, false, 6, {6, kEnd}},
      {"another size", {Part(kSequence352), i, slice}, false, true, 0, {kEnd}},
      {"another size in the second header", {s, i, slice, Part(kSequence352)}, false, true, 0, {22, kEnd}},
      {"a header cut before its sizes", {s, i, slice, Part(kSequenceCut)}, false, false, 0, {22, kEnd}},
      {"sequence extension", {s, Part(kSequenceExtension), i, slice}, true, false, 0, {kEnd}},
      {"extension cut before its identifier", {s, Part(kSequenceExtensionCut)}, false, false, 0, {kEnd}},
      {"another extension", {s, Part(kDisplayExtension), i, slice}, false, false, 0, {kEnd}},
      {"extension not after a header", {s, group, Part(kSequenceExtension)}, false, false, 0, {kEnd}},
  };
  VideoPacketOutline outline;
  for (const OutlineCase& c : cases) {
    const std::vector<BYTE> data = Join(c.parts);
    const auto at = [&](std::size_t offset) { return offset == kEnd ? data.size() : offset; };
    OutlineVideoPacket(data.data(), data.size(), 320, 240, &outline);
    EXPECT_EQ(outline.sequenceExtension, c.sequenceExtension) << c.name;
    EXPECT_EQ(outline.otherSize, c.otherSize) << c.name;
    EXPECT_EQ(outline.firstSequenceHeader, at(c.firstSequenceHeader)) << c.name;
    std::vector<std::size_t> ends;
    for (const std::size_t end : c.pictureEnds) ends.push_back(at(end));
    EXPECT_EQ(outline.pictureEnds, ends) << c.name;
  }
}

struct Case {
  const char* name;
  std::vector<std::vector<BYTE>> parts;
  bool onlyB;
};

TEST(MpegVideoSyntax, HoldsOnlyBPicturesTellsPicturesNoOtherOneNeeds) {
  const Case cases[] = {
      {"one B picture", {Part(kB), Part(kSlice)}, true},
      {"two B pictures", {Part(kB), Part(kSlice), Part(kB), Part(kSlice)}, true},
      {"B after a group header", {Part(kGroup), Part(kB), Part(kSlice)}, true},
      {"I picture", {Part(kI), Part(kSlice)}, false},
      {"P picture", {Part(kP), Part(kSlice)}, false},
      {"B then P", {Part(kB), Part(kSlice), Part(kP), Part(kSlice)}, false},
      {"B with a sequence header", {Part(kSequence), Part(kB), Part(kSlice)}, false},
      {"slices only", {Part(kSlice)}, false},
      {"picture header cut before its type", {Part(kCutPicture)}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> data = Join(c.parts);
    EXPECT_EQ(HoldsOnlyBPictures(data.data(), data.size()), c.onlyB) << c.name;
  }
}

}  // namespace

namespace {

TEST(MpegVideoSyntax, APieceStartsWithStuffingAPictureOrTheRestOfOne) {
  const struct {
    const char* name;
    std::vector<BYTE> data;
    PieceStart start;
  } cases[] = {
      {"a sequence header", Part(kSequence), PieceStart::kPicture},
      {"a group header after zeros", Join({{0, 0, 0}, Part(kGroup)}), PieceStart::kPicture},
      {"a picture", Part(kB), PieceStart::kPicture},
      {"a sequence end", {0, 0, 1, 0xB7}, PieceStart::kPicture},
      {"a slice", Part(kSlice), PieceStart::kContinuation},
      {"an extension", Part(kDisplayExtension), PieceStart::kContinuation},
      {"coded data", {0x12, 0, 0, 1, 0x00}, PieceStart::kContinuation},
      {"a prefix cut before its code", {0, 0, 1}, PieceStart::kContinuation},
      {"the end of a prefix", {0, 1, 0x00, 0x40}, PieceStart::kContinuation},
      {"zeros", {0, 0, 0, 0}, PieceStart::kStuffing},
      {"nothing", {}, PieceStart::kStuffing},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyPieceStart(c.data.data(), c.data.size()), c.start) << c.name;
}

TEST(MpegVideoSyntax, AnOpenGroupHasClosedGopAndBrokenLinkClear) {
  // The byte after the time code's first 24 bits: its top bit ends the time
  // code, then closed_gop (0x40) and broken_link (0x20).
  const auto group = [](BYTE flags) { return std::vector<BYTE>{0, 0, 1, 0xB8, 0x00, 0x08, 0x00, flags}; };
  const struct {
    const char* name;
    std::vector<BYTE> data;
    bool open;
  } cases[] = {
      {"open", Join({Part(kSequence), group(0x80), Part(kI), Part(kSlice)}), true},
      {"open, time code bit clear", Join({group(0x00), Part(kI)}), true},
      {"closed", Join({Part(kSequence), group(0xC0), Part(kI)}), false},
      {"broken link", Join({group(0xA0), Part(kI)}), false},
      {"no group header", Join({Part(kSequence), Part(kI), Part(kSlice)}), false},
      {"a group header cut before its flags", {0, 0, 1, 0xB8, 0x00, 0x08, 0x00}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(OpensOpenGroup(c.data.data(), c.data.size()), c.open) << c.name;
}

}  // namespace
