// Encoders refuse picture sizes libavcodec cannot take without libavcodec
// writing a word to the host's standard error.
#include <gtest/gtest.h>

#include "core/codec/video_encoder_mpeg1.h"
#include "core/codec/video_encoder_mpeg4.h"
#include "support/component_ref.h"
#include "support/stderr_capture.h"

namespace {

struct PictureSize {
  int width;
  int height;
};

constexpr PictureSize kRefusedSizes[] = {{0, 240}, {320, 0}, {-16, 240}, {65536, 65536}};

TEST(QuietEncoders, RefusedPictureSizesLeaveStandardErrorAlone) {
  auto mpeg1 = MakeComponent<IVideoEncoder_MPEG1>(CreateVideoEncoder_MPEG1);
  auto mpeg4 = MakeComponent<IVideoEncoder_MPEG4>(CreateVideoEncoder_MPEG4);
  ASSERT_TRUE(mpeg1 && mpeg4);
  const Mpeg1EncoderSettings mpeg1Settings = {25, 1, 0, 0, 5, 12};
  const Mpeg4EncoderSettings mpeg4Settings = {25.0f, 0, 0, 5, 12, 16, 16, 1};
  StandardErrorCapture capture;
  for (const PictureSize size : kRefusedSizes) {
    EXPECT_EQ(mpeg1->Init(CORE_PIXFMT_YUV420P, size.width, size.height, &mpeg1Settings), E_FAIL) << size.width;
    EXPECT_EQ(mpeg4->Init(CORE_PIXFMT_YUV420P, size.width, size.height, &mpeg4Settings), E_FAIL) << size.width;
  }
  EXPECT_EQ(capture.Stop(), "");
}

}  // namespace
