#include "kit/media/video_data.h"

#include <gtest/gtest.h>

#include "kit/media/media_status.h"

namespace {

TEST(VideoData, Yv12IsOneBufferYThenVThenUWithRoundedUpChroma) {
  const struct {
    int width, height, lumaPitch, chromaWidth, chromaHeight;
  } cases[] = {{720, 576, 736, 360, 288}, {704, 480, 704, 352, 240}, {321, 241, 352, 161, 121}, {1, 1, 32, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    VideoData picture;
    picture.SetAlignment(16);
    ASSERT_EQ(picture.Init(c.width, c.height, VideoColorFormat::YV12), KIT_OK);
    ASSERT_EQ(picture.Alloc(), KIT_OK);
    ASSERT_EQ(picture.PlaneCount(), 3);
    EXPECT_EQ(picture.PlanePitch(0), c.lumaPitch);
    EXPECT_EQ(picture.VPlane(), 1);
    EXPECT_EQ(picture.UPlane(), 2);
    for (int p = 1; p < 3; ++p) {
      EXPECT_EQ(picture.PlanePitch(p), c.lumaPitch / 2);
      EXPECT_EQ(picture.PlaneWidth(p), c.chromaWidth);
      EXPECT_EQ(picture.PlaneHeight(p), c.chromaHeight);
    }
    const std::size_t luma = static_cast<std::size_t>(c.lumaPitch) * c.height;
    const std::size_t chroma = static_cast<std::size_t>(c.lumaPitch / 2) * c.chromaHeight;
    EXPECT_EQ(picture.PlanePointer(1), picture.PlanePointer(0) + luma);
    EXPECT_EQ(picture.PlanePointer(2), picture.PlanePointer(1) + chroma);
    EXPECT_EQ(picture.BufferSize(), luma + 2 * chroma);
  }
}

TEST(VideoData, PackedPitchesRoundUpToTheAlignment) {
  const struct {
    VideoColorFormat format;
    int width, pitch;
  } cases[] = {{VideoColorFormat::YUY2, 175, 352},  {VideoColorFormat::RGB555, 8, 16}, {VideoColorFormat::RGB565, 9, 32},
               {VideoColorFormat::RGB24, 175, 528}, {VideoColorFormat::RGB32, 175, 704}};
  for (const auto& c : cases) {
    VideoData picture;
    ASSERT_EQ(picture.Init(c.width, 3, c.format), KIT_OK);
    EXPECT_EQ(picture.PlaneCount(), 1);
    EXPECT_EQ(picture.PlanePitch(0), c.pitch) << c.width;
    EXPECT_EQ(picture.PlanePointer(0), nullptr);  // no buffer before Alloc
    EXPECT_EQ(picture.PlanePitch(1), 0);
  }
}

TEST(VideoData, RefusesSizesAndFormatsItCannotLayOut) {
  VideoData picture;
  EXPECT_EQ(picture.Init(0, 10, VideoColorFormat::YV12), KIT_ERR_INVALID_PARAMS);
  EXPECT_EQ(picture.Init(10, 65536, VideoColorFormat::RGB32), KIT_ERR_INVALID_PARAMS);
  EXPECT_EQ(picture.Init(10, 10, VideoColorFormat::None), KIT_ERR_UNSUPPORTED);
  EXPECT_EQ(picture.Alloc(), KIT_ERR_NOT_INITIALIZED);
  picture.SetAlignment(12);
  EXPECT_EQ(picture.Init(10, 10, VideoColorFormat::RGB32), KIT_ERR_INVALID_PARAMS);
}

}  // namespace
