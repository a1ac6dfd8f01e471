// Where frame delivery finds the planes of a wrapper's picture block.
#include <gtest/gtest.h>

#include <vector>

#include "engine/player/picture_block.h"

namespace {

TEST(PictureBlockTest, AnEvenPictureHasItsPlanesWhereTheLayoutPutsThem) {
  std::vector<BYTE> block(115200);  // 320 x 240 in 4:2:0
  PictureBlockPlanes planes;
  ASSERT_TRUE(FindPictureBlockPlanes(block.data(), 115200, 320, 240, &planes));
  EXPECT_EQ(planes.lumaPitch, 320);
  EXPECT_EQ(planes.chromaPitch, 160);
  EXPECT_EQ(planes.y, block.data());
  EXPECT_EQ(planes.v, block.data() + 76800);
  EXPECT_EQ(planes.u, block.data() + 96000);
}

// (h + 1)/2 chroma rows, of at least (w + 1)/2 samples, at half the pitch.
TEST(PictureBlockTest, AnOddPictureKeepsItsLastChromaRowAndColumn) {
  const int pitch = 352;  // a VP8 stride for 317 columns
  const int bytes = pitch * 237 + 2 * (pitch / 2) * 119;
  std::vector<BYTE> block(static_cast<std::size_t>(bytes));
  PictureBlockPlanes planes;
  ASSERT_TRUE(FindPictureBlockPlanes(block.data(), bytes, 317, 237, &planes));
  EXPECT_EQ(planes.lumaPitch, pitch);
  EXPECT_EQ(planes.v, block.data() + pitch * 237);
  EXPECT_EQ(planes.u, block.data() + pitch * 237 + (pitch / 2) * 119);
  // A block one chroma row short on each plane is not such a picture.
  const int short_ = pitch * 237 + 2 * (pitch / 2) * 118;
  EXPECT_FALSE(FindPictureBlockPlanes(block.data(), short_, 317, 237, &planes));
}

TEST(PictureBlockTest, BlocksThatCannotHoldThePictureAreRefused) {
  std::vector<BYTE> block(4096);
  PictureBlockPlanes planes;
  // 17 x 16: 24 rows of the luma pitch. 18 is the narrowest such pitch.
  EXPECT_TRUE(FindPictureBlockPlanes(block.data(), 18 * 24, 17, 16, &planes));
  EXPECT_EQ(planes.chromaPitch, 9);
  // Rows narrower than the picture; an odd pitch, whose half would cut the
  // last chroma sample off; a size that is no whole number of rows.
  EXPECT_FALSE(FindPictureBlockPlanes(block.data(), 16 * 24, 17, 16, &planes));
  EXPECT_FALSE(FindPictureBlockPlanes(block.data(), 17 * 24, 17, 16, &planes));
  EXPECT_FALSE(FindPictureBlockPlanes(block.data(), 18 * 24 + 1, 17, 16, &planes));
  EXPECT_FALSE(FindPictureBlockPlanes(nullptr, 18 * 24, 17, 16, &planes));
  EXPECT_FALSE(FindPictureBlockPlanes(block.data(), 18 * 24, 17, 0, &planes));
  EXPECT_FALSE(FindPictureBlockPlanes(block.data(), 0, 17, 16, &planes));
}

}  // namespace
