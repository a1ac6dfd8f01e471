// Where a seek resumes the ffmpeg-made MPEG-1 movies: at the key entry
// before the target, except for a target among the B pictures that follow
// an open group's key picture in the file but come before it in display
// order, which resumes at the group before.
#include <gtest/gtest.h>

#include "demuxer_harness.h"
#include "platform/memory.h"
#include "support/avi_fixtures.h"

namespace {

// The entry of the first packet after a seek by frame to `frame`.
LONGLONG FirstEntryAfterSeek(DemuxerHarness& h, LONGLONG frame) {
  EXPECT_EQ(h.demuxer().Seek(frame, TRUE), S_OK);
  const ReadPacketResult read = h.Read();
  EXPECT_EQ(read.result, S_OK);
  _aligned_free(read.packet.data);
  return read.packet.entry;
}

// Open groups of 12: key pictures at entries 0, 10, 22, 34 and 46, the
// group of entry 10 shown from frame 12 on after the B pictures of frames
// 10 and 11 (entries 11 and 12), and so on.
TEST(OpenGroupSeekTest, TheLeadingBPicturesOfAnOpenGroupResumeAtTheGroupBefore) {
  DemuxerHarness h(ReadWholeFile(AviFixturePath("mpeg1_open_groups")));
  ASSERT_EQ(h.Open(), S_OK);
  const struct {
    LONGLONG frame;
    LONGLONG entry;
  } cases[] = {{0, 0},   {9, 0},   {10, 0},  {11, 0},  {12, 10}, {13, 10}, {21, 10},
               {22, 10}, {23, 10}, {24, 22}, {46, 34}, {47, 34}, {48, 46}, {49, 46}};
  for (const auto& c : cases) EXPECT_EQ(FirstEntryAfterSeek(h, c.frame), c.entry) << "frame " << c.frame;
  // A seek by time to a leading B picture alike.
  ASSERT_EQ(h.demuxer().Seek(10 * 400000 + 1000, FALSE), S_OK);
  const ReadPacketResult read = h.Read();
  _aligned_free(read.packet.data);
  EXPECT_EQ(read.packet.entry, 0);
}

// Closed groups (and no B pictures at all) resume at their own key entry.
TEST(OpenGroupSeekTest, ClosedGroupsResumeAtTheirOwnKeyEntry) {
  DemuxerHarness closed(ReadWholeFile(AviFixturePath("mpeg1_bframes")));
  ASSERT_EQ(closed.Open(), S_OK);
  for (const LONGLONG frame : {10, 11, 12, 13}) EXPECT_EQ(FirstEntryAfterSeek(closed, frame), 10) << frame;
  DemuxerHarness noB(ReadWholeFile(AviFixturePath("video_only")));
  ASSERT_EQ(noB.Open(), S_OK);
  for (const LONGLONG frame : {6, 7}) EXPECT_EQ(FirstEntryAfterSeek(noB, frame), 6) << frame;
}

}  // namespace
