// Pictures of odd sizes through the library as a host loads it: every
// delivered picture keeps its colour up to the last row and column, against
// ffmpeg's own decoding of the same movie.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kit/dsp/color_rows.h"
#include "library_host.h"
#include "support/psnr.h"
#include "support/wait_for.h"

namespace {

struct OddSize {
  int width;
  int height;
};

std::string SizeName(const OddSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// ffmpeg's yuv420p picture (chroma planes of (w + 1) / 2 x (h + 1) / 2
// samples) in RGB32 by the colour converter's scalar row: each row with the
// chroma row it lies in, each pixel with its own chroma column.
std::vector<BYTE> ReferenceRgb(const unsigned char* yuv, const OddSize& size) {
  const int w = size.width;
  const int h = size.height;
  const int chromaWidth = (w + 1) / 2;
  const int chromaHeight = (h + 1) / 2;
  const unsigned char* u = yuv + w * h;
  const unsigned char* v = u + chromaWidth * chromaHeight;
  std::vector<BYTE> rgb(static_cast<std::size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    YuvToArgbRow_C(yuv + row * w, u + (row / 2) * chromaWidth, v + (row / 2) * chromaWidth,
                   rgb.data() + static_cast<std::size_t>(row) * w * 4, w);
  }
  return rgb;
}

// Over blue, green and red.
double RgbPsnr(const std::vector<BYTE>& picture, const std::vector<BYTE>& reference) {
  double squared = 0;
  std::size_t count = 0;
  for (std::size_t at = 0; at < picture.size(); ++at) {
    if (at % 4 == 3) continue;
    const double difference = static_cast<double>(picture[at]) - reference[at];
    squared += difference * difference;
    ++count;
  }
  return PsnrFromSquaredErrors(squared, count, 255);
}

class OddSizeTest : public LibraryObjectTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    LibraryObjectTest::SetUp();
    Create(&sound_);
  }

  // Every picture the movie delivers, in order, as RGB32.
  std::vector<std::vector<BYTE>> PlayAll(const OddSize& size) {
    std::vector<std::vector<BYTE>> pictures;
    EXPECT_EQ(object_->Play(), S_OK);
    sound_.SetClock(LLONG_MAX);
    std::vector<BYTE> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
    EXPECT_TRUE(WaitFor([&] {
      while (object_->IsNextFrame()) {
        FrameRequest request{pixels.data(), 0, size.width * 4, size.width, size.height, MORVA_PIXFMT_RGB32, -1, -1};
        if (object_->GetFrame(&request, FALSE) == S_OK) pictures.push_back(pixels);
      }
      return Status() == MORVA_STATUS_ENDED && !object_->IsNextFrame();
    }));
    return pictures;
  }
};

TEST_P(OddSizeTest, EveryPictureMatchesFfmpegsDecodeUpToTheLastRowAndColumn) {
  for (const OddSize size : {OddSize{318, 237}, OddSize{317, 238}, OddSize{317, 237}}) {
    const std::string name = std::string(GetParam()) + "_" + SizeName(size);
    SCOPED_TRACE(name);
    const std::vector<unsigned char> reference = ReferencePictures(name);
    const std::size_t pictureBytes =
        static_cast<std::size_t>(size.width) * size.height +
        2 * static_cast<std::size_t>((size.width + 1) / 2) * static_cast<std::size_t>((size.height + 1) / 2);
    ASSERT_GT(reference.size(), 0u);
    ASSERT_EQ(reference.size() % pictureBytes, 0u);
    const std::size_t referenceCount = reference.size() / pictureBytes;

    ASSERT_EQ(OpenPath(MoviePath(name)), S_OK);
    VideoInfo info{};
    ASSERT_EQ(object_->GetVideoInfo(&info), S_OK);
    ASSERT_EQ(info.width, size.width);
    ASSERT_EQ(info.height, size.height);
    const std::vector<std::vector<BYTE>> pictures = PlayAll(size);
    // The MPEG-1 decoder may keep its last picture.
    EXPECT_GE(pictures.size() + 1, referenceCount);
    ASSERT_LE(pictures.size(), referenceCount);
    for (std::size_t n = 0; n < pictures.size(); ++n) {
      const double psnr = RgbPsnr(pictures[n], ReferenceRgb(reference.data() + n * pictureBytes, size));
      EXPECT_GE(psnr, 40.0) << "picture " << n;
    }
    ASSERT_EQ(object_->Close(), S_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, OddSizeTest, ::testing::Values("mpeg1", "vp8"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
