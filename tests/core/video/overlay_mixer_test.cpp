#include "core/video/overlay_mixer.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/video/image_resizer.h"
#include "overlay_test_support.h"
#include "support/component_ref.h"

namespace {

constexpr unsigned kFormat = OVERLAY_FORMAT_RGBA32 << 16;
constexpr int kOpaque = 65535;
constexpr Bgra kWhite = {255, 255, 255, 255};

struct Placement {
  int x = 0;
  int y = 0;
  int targetWidth = 0;
  int targetHeight = 0;
  int opacity = kOpaque;
  int enabled = 1;
};

class OverlayMixerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 16;

  void SetUp() override { ASSERT_EQ(mixer_->Init(CORE_PIXFMT_YUV420P, kWidth, kHeight), S_OK); }

  HRESULT Add(int id, int width, int height, const std::vector<BYTE>& pixels, const Placement& at = {}) {
    return mixer_->AddOverlay(id, 0, width, height, width * 4, kFormat, pixels.data(), at.x, at.y, at.targetWidth,
                              at.targetHeight, at.opacity, at.enabled);
  }

  HRESULT Blend(TestFrame& frame, bool chroma = true) {
    BYTE* planes[3] = {frame.luma.data(), chroma ? frame.chromaU.data() : nullptr,
                       chroma ? frame.chromaV.data() : nullptr};
    int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
    return mixer_->Blend(planes, pitches);
  }

  static TestFrame Grey() { return TestFrame(kWidth, kHeight, 100, 128, 128); }

  TestFrame Blended() {
    TestFrame frame = Grey();
    EXPECT_EQ(Blend(frame), S_OK);
    return frame;
  }

  ComponentRef<IOverlayMixer> mixer_ = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
};

// Three overlapping opaque bands: id 1 the whole width, id 3 the left 24
// columns, id 5 the left 8. Each band shows where only it and lower ids lie.
class OverlayOrderTest : public OverlayMixerTest {
 protected:
  static BYTE BandLuma(const TestFrame& frame, int x) { return frame.luma[x]; }

  void AddBand(int id, int width, BYTE grey) {
    ASSERT_EQ(Add(id, width, 2, UniformOverlay(width, 2, {grey, grey, grey, 255})), S_OK);
  }
};

TEST_F(OverlayOrderTest, HigherIdsAreDrawnOverLowerOnesWhateverTheOrderOfAdding) {
  AddBand(5, 8, 250);
  AddBand(1, 32, 50);
  AddBand(3, 24, 150);
  TestFrame frame = Blended();
  const BYTE five = BandLuma(frame, 0);
  const BYTE three = BandLuma(frame, 8);
  const BYTE one = BandLuma(frame, 24);
  EXPECT_GT(five, three);
  EXPECT_GT(three, one);
  EXPECT_EQ(BandLuma(frame, 7), five);
  EXPECT_EQ(BandLuma(frame, 23), three);
  EXPECT_EQ(BandLuma(frame, 31), one);

  // A second id 3 is refused and the first stays.
  EXPECT_EQ(Add(3, 32, 2, UniformOverlay(32, 2, kWhite)), E_FAIL);
  EXPECT_EQ(Blended().luma, frame.luma);
}

TEST_F(OverlayOrderTest, RemovingByIdTakesOnlyThatOverlay) {
  AddBand(1, 32, 50);
  AddBand(3, 24, 150);
  AddBand(5, 8, 250);
  const TestFrame all = Blended();

  EXPECT_EQ(mixer_->RemoveOverlay(4), S_FALSE);
  EXPECT_EQ(Blended().luma, all.luma);

  EXPECT_EQ(mixer_->RemoveOverlay(3), S_OK);
  const TestFrame withoutThree = Blended();
  EXPECT_EQ(BandLuma(withoutThree, 0), BandLuma(all, 0));
  EXPECT_EQ(BandLuma(withoutThree, 8), BandLuma(all, 24));
  EXPECT_EQ(mixer_->RemoveOverlay(3), S_FALSE);

  EXPECT_EQ(mixer_->RemoveAllOverlays(), S_OK);
  EXPECT_EQ(Blended().luma, Grey().luma);
}

TEST_F(OverlayMixerTest, AddOverlayRefusesWhatItCannotTakeAndKeepsTheList) {
  const auto pixels = UniformOverlay(4, 4, kWhite);
  ASSERT_EQ(Add(1, 4, 4, pixels), S_OK);
  const TestFrame before = Blended();
  struct Case {
    const char* what;
    int width, height, targetWidth, targetHeight;
    unsigned format;
  };
  const Case cases[] = {
      {"24-bit format word", 4, 4, 0, 0, 24u << 16},
      {"format word without a high half", 4, 4, 0, 0, 32},
      {"zero width", 0, 4, 0, 0, kFormat},
      {"negative height", 4, -1, 0, 0, kFormat},
      {"negative target width", 4, 4, -8, 4, kFormat},
      {"negative target height by aspect", 4, 4, 8, -2, kFormat},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mixer_->AddOverlay(2, 0, c.width, c.height, 16, c.format, pixels.data(), 0, 0, c.targetWidth,
                                 c.targetHeight, kOpaque, 1),
              E_INVALIDARG)
        << c.what;
  }
  // A missing image is refused after the format and size checks.
  EXPECT_EQ(mixer_->AddOverlay(2, 0, 4, 4, 16, kFormat, nullptr, 0, 0, 0, 0, kOpaque, 1), E_POINTER);
  EXPECT_EQ(mixer_->AddOverlay(2, 0, 0, 4, 16, kFormat, nullptr, 0, 0, 0, 0, kOpaque, 1), E_INVALIDARG);
  EXPECT_EQ(Blended().luma, before.luma);
  EXPECT_EQ(mixer_->RemoveOverlay(2), S_FALSE);
}

TEST_F(OverlayMixerTest, MemoryThatCannotBeObtainedGivesOutOfMemoryAndKeepsTheList) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator aborts on requests this large instead of failing them";
#endif
  const auto pixels = UniformOverlay(2, 2, kWhite);
  ASSERT_EQ(Add(1, 2, 2, pixels), S_OK);
  // 16 PiB for the copy of the image: never read, as the copy is never made.
  EXPECT_EQ(mixer_->AddOverlay(2, 0, 1 << 28, 1 << 24, INT_MAX, kFormat, pixels.data(), 0, 0, 0, 0, kOpaque, 1),
            E_OUTOFMEMORY);
  // A small image asked to be drawn 2^30 x 2^30.
  EXPECT_EQ(mixer_->AddOverlay(3, 0, 2, 2, 8, kFormat, pixels.data(), 0, 0, 1 << 30, 1 << 30, kOpaque, 1),
            E_OUTOFMEMORY);
  EXPECT_EQ(mixer_->RemoveOverlay(2), S_FALSE);
  EXPECT_EQ(mixer_->RemoveOverlay(3), S_FALSE);
  EXPECT_EQ(mixer_->RemoveOverlay(1), S_OK);
}

TEST_F(OverlayMixerTest, InitWithAnotherFormatIsRefusedAndDropsTheOverlays) {
  ASSERT_EQ(Add(1, 4, 4, UniformOverlay(4, 4, kWhite)), S_OK);
  EXPECT_EQ(mixer_->Init(CORE_PIXFMT_RGB32, 640, 480), E_INVALIDARG);
  EXPECT_EQ(mixer_->RemoveOverlay(1), S_FALSE);
  ASSERT_EQ(Add(1, 4, 4, UniformOverlay(4, 4, kWhite)), S_OK);
  ASSERT_EQ(mixer_->Init(CORE_PIXFMT_YUV420P, kWidth, kHeight), S_OK);
  EXPECT_EQ(Blended().luma, Grey().luma);
}

TEST_F(OverlayMixerTest, BlendBeforeInitDrawsNothing) {
  auto fresh = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
  const auto pixels = UniformOverlay(4, 4, kWhite);
  ASSERT_EQ(fresh->AddOverlay(1, 0, 4, 4, 16, kFormat, pixels.data(), 0, 0, 0, 0, kOpaque, 1), S_OK);
  TestFrame frame = Grey();
  BYTE* planes[3] = {frame.luma.data(), frame.chromaU.data(), frame.chromaV.data()};
  int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
  EXPECT_EQ(fresh->Blend(planes, pitches), S_OK);
  EXPECT_EQ(frame.luma, Grey().luma);
}

TEST_F(OverlayMixerTest, BlendWithoutAFramePlaneIsRefused) {
  TestFrame frame = Grey();
  int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
  BYTE* noLuma[3] = {nullptr, frame.chromaU.data(), frame.chromaV.data()};
  EXPECT_EQ(mixer_->Blend(noLuma, pitches), E_POINTER);
  EXPECT_EQ(mixer_->Blend(nullptr, pitches), E_POINTER);
  BYTE* planes[3] = {frame.luma.data(), nullptr, nullptr};
  EXPECT_EQ(mixer_->Blend(planes, nullptr), E_POINTER);
}

TEST_F(OverlayMixerTest, UpdateOverlayIsNotImplemented) {
  EXPECT_EQ(mixer_->UpdateOverlay(0, 0, 0, 0, 0, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(mixer_->UpdateOverlay(1, -1, INT_MAX, INT_MIN, 7, 7, 7, 7), E_NOTIMPL);
}

// The drawn rectangle of an opaque white overlay on a dark frame.
struct Extent {
  int columns = 0;
  int rows = 0;
};

Extent DrawnExtent(TestFrame& frame) {
  Extent extent;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.Y(x, y) == 16) continue;
      extent.columns = std::max(extent.columns, x + 1);
      extent.rows = std::max(extent.rows, y + 1);
    }
  }
  return extent;
}

TEST(OverlayTargetSizeTest, ZeroSidesFollowTheImageAndSidesBecomeEven) {
  struct Case {
    const char* what;
    int width, height, targetWidth, targetHeight;
    Extent want;
  };
  const Case cases[] = {
      {"0 x 0 keeps the image's size", 20, 10, 0, 0, {20, 10}},
      {"width alone follows the aspect", 200, 100, 100, 0, {100, 50}},
      {"an odd width drops to even first", 200, 100, 101, 0, {100, 50}},
      {"height alone follows the aspect", 60, 30, 0, 20, {40, 20}},
      {"odd sides drop to even", 10, 10, 15, 9, {14, 8}},
      {"an even side of 0 draws nothing", 10, 10, 1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    auto mixer = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
    ASSERT_EQ(mixer->Init(CORE_PIXFMT_YUV420P, 256, 128), S_OK);
    const auto pixels = UniformOverlay(c.width, c.height, kWhite);
    ASSERT_EQ(mixer->AddOverlay(1, 0, c.width, c.height, c.width * 4, kFormat, pixels.data(), 0, 0, c.targetWidth,
                                c.targetHeight, kOpaque, 1),
              S_OK)
        << c.what;
    TestFrame frame(256, 128, 16, 128, 128);
    BYTE* planes[3] = {frame.luma.data(), frame.chromaU.data(), frame.chromaV.data()};
    int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
    ASSERT_EQ(mixer->Blend(planes, pitches), S_OK);
    const Extent got = DrawnExtent(frame);
    EXPECT_EQ(got.columns, c.want.columns) << c.what;
    EXPECT_EQ(got.rows, c.want.rows) << c.what;
  }
}

TEST_F(OverlayMixerTest, OddNegativePositionMovesDownToEvenAndClipsTheLeftColumns) {
  // Luma per column group 0-3, 4-5, 6-7; chroma per 2x2 block column.
  const auto pixels = OverlayImage(8, 4, [](int x, int) -> Bgra {
    const BYTE level = x < 4 ? 40 : (x < 6 ? 120 : 200);
    return {level, 0, BYTE(255 - level), 255};
  });
  ASSERT_EQ(Add(1, 8, 4, pixels, {.x = -3, .y = 5}), S_OK);
  TestFrame frame = Blended();
  TestFrame unclipped = Grey();
  {
    auto reference = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
    ASSERT_EQ(reference->Init(CORE_PIXFMT_YUV420P, kWidth, kHeight), S_OK);
    ASSERT_EQ(reference->AddOverlay(1, 0, 8, 4, 32, kFormat, pixels.data(), 0, 4, 0, 0, kOpaque, 1), S_OK);
    BYTE* planes[3] = {unclipped.luma.data(), unclipped.chromaU.data(), unclipped.chromaV.data()};
    int* pitches[3] = {&unclipped.lumaPitch, &unclipped.chromaPitch, &unclipped.chromaPitch};
    ASSERT_EQ(reference->Blend(planes, pitches), S_OK);
  }
  // Stored at (-4, 4): frame columns 0-3 show overlay columns 4-7, rows 4-7.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x < 4 && y >= 4 && y < 8;
      EXPECT_EQ(frame.Y(x, y), inside ? unclipped.Y(x + 4, y) : 100) << x << "," << y;
    }
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) {
      const bool inside = x < 2 && (y == 2 || y == 3);
      EXPECT_EQ(frame.U(x, y), inside ? unclipped.U(x + 2, y) : 128) << x << "," << y;
      EXPECT_EQ(frame.V(x, y), inside ? unclipped.V(x + 2, y) : 128) << x << "," << y;
    }
  }
  EXPECT_NE(frame.U(0, 2), frame.U(1, 2));
}

// Hand-computed: effective alpha a = A x o / 255 with the shift
// approximation, transparency 255 - a, colours premultiplied by a.
TEST(OverlayBlendValueTest, OpacityAndAlphaGiveTheirHandComputedValues) {
  struct Case {
    const char* what;
    Bgra pixel;
    int opacity;
    BYTE frameY, frameU;
    BYTE wantY, wantU;
  };
  const Case cases[] = {
      {"opaque white: transparency 1, Y 233", kWhite, kOpaque, 100, 200, 233, 128},
      {"opaque white over luma below 16 rounds down", kWhite, kOpaque, 0, 128, 232, 128},
      {"half alpha: grey 200 becomes 99, transparency 128", {200, 200, 200, 128}, kOpaque, 100, 200, 143, 164},
      {"half opacity gives the same", {200, 200, 200, 255}, 32768, 100, 200, 143, 164},
      {"only the low 16 bits of opacity count", {200, 200, 200, 255}, 0x10000 + 32768, 100, 200, 143, 164},
      {"opacity 0 leaves the frame", kWhite, 0, 77, 90, 77, 90},
      {"alpha 0 leaves the frame", {255, 255, 255, 0}, kOpaque, 77, 90, 77, 90},
  };
  for (const Case& c : cases) {
    auto mixer = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
    ASSERT_EQ(mixer->Init(CORE_PIXFMT_YUV420P, 4, 4), S_OK);
    const auto pixels = UniformOverlay(4, 4, c.pixel);
    ASSERT_EQ(mixer->AddOverlay(1, 0, 4, 4, 16, kFormat, pixels.data(), 0, 0, 0, 0, c.opacity, 1), S_OK);
    TestFrame frame(4, 4, c.frameY, c.frameU, c.frameU);
    BYTE* planes[3] = {frame.luma.data(), frame.chromaU.data(), frame.chromaV.data()};
    int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
    ASSERT_EQ(mixer->Blend(planes, pitches), S_OK);
    EXPECT_EQ(frame.luma, std::vector<BYTE>(16, c.wantY)) << c.what;
    EXPECT_EQ(frame.chromaU, std::vector<BYTE>(4, c.wantU)) << c.what;
    EXPECT_EQ(frame.chromaV, std::vector<BYTE>(4, c.wantU)) << c.what;
  }
}

TEST_F(OverlayMixerTest, OverlaysOutsideTheFrameOrNotEnabledChangeNothing) {
  const auto pixels = UniformOverlay(4, 4, kWhite);
  ASSERT_EQ(Add(1, 4, 4, pixels, {.x = kWidth}), S_OK);
  ASSERT_EQ(Add(2, 4, 4, pixels, {.y = kHeight}), S_OK);
  ASSERT_EQ(Add(3, 4, 4, pixels, {.x = -4}), S_OK);
  ASSERT_EQ(Add(4, 4, 4, pixels, {.x = INT_MIN, .y = INT_MAX}), S_OK);
  ASSERT_EQ(Add(5, 4, 4, pixels, {.x = INT_MAX - 1, .y = INT_MIN}), S_OK);
  ASSERT_EQ(Add(6, 4, 4, pixels, {.enabled = 2}), S_OK);
  ASSERT_EQ(Add(7, 4, 4, pixels, {.enabled = 0}), S_OK);
  const TestFrame frame = Blended();
  EXPECT_EQ(frame.luma, Grey().luma);
  EXPECT_EQ(frame.chromaU, Grey().chromaU);
}

TEST_F(OverlayMixerTest, NullChromaPlanesLeaveOnlyLumaWritten) {
  ASSERT_EQ(Add(1, 4, 4, UniformOverlay(4, 4, {255, 0, 0, 255})), S_OK);
  TestFrame lumaOnly = Grey();
  ASSERT_EQ(Blend(lumaOnly, false), S_OK);
  const TestFrame full = Blended();
  EXPECT_EQ(lumaOnly.luma, full.luma);
  EXPECT_NE(full.chromaU, Grey().chromaU);
  EXPECT_EQ(lumaOnly.chromaU, Grey().chromaU);
  EXPECT_EQ(lumaOnly.chromaV, Grey().chromaV);

  TestFrame onlyV = Grey();
  BYTE* planes[3] = {onlyV.luma.data(), nullptr, onlyV.chromaV.data()};
  int* pitches[3] = {&onlyV.lumaPitch, &onlyV.chromaPitch, &onlyV.chromaPitch};
  ASSERT_EQ(mixer_->Blend(planes, pitches), S_OK);
  EXPECT_EQ(onlyV.chromaV, full.chromaV);
}

// Frames with odd sides whose planes are exactly as large as the frame:
// overlays over every edge must write inside them (checked under ASan).
TEST(OverlayClippingTest, OverlaysOverTheEdgesOfOddFramesStayInside) {
  for (const int size : {15, 16}) {
    auto mixer = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
    ASSERT_EQ(mixer->Init(CORE_PIXFMT_YUV420P, size, size - 2), S_OK);
    const auto pixels = UniformOverlay(6, 6, kWhite);
    const int corners[][2] = {{-2, -2}, {size - 3, -2}, {-2, size - 5}, {size - 3, size - 5}, {size - 1, size - 3}};
    int id = 0;
    for (const auto& corner : corners) {
      ASSERT_EQ(mixer->AddOverlay(id++, 0, 6, 6, 24, kFormat, pixels.data(), corner[0], corner[1], 0, 0, kOpaque, 1),
                S_OK);
    }
    TestFrame frame(size, size - 2, 16, 128, 128);
    BYTE* planes[3] = {frame.luma.data(), frame.chromaU.data(), frame.chromaV.data()};
    int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
    ASSERT_EQ(mixer->Blend(planes, pitches), S_OK);
    // The corners and the lone last column and row are drawn.
    EXPECT_NE(frame.Y(0, 0), 16);
    EXPECT_NE(frame.Y(size - 1, 0), 16) << size;
    EXPECT_NE(frame.Y(0, size - 3), 16) << size;
    EXPECT_NE(frame.Y(size - 1, size - 3), 16) << size;
  }
}

// A scaled overlay looks exactly like its image scaled beforehand by the
// resizer with the interpolation the mixer picks: super-sampling when both
// sides shrink, Lanczos otherwise.
TEST(OverlayScalingTest, ShrinkingBothSidesSuperSamplesAndAnythingElseUsesLanczos) {
  const int kSide = 8;
  const auto pixels = OverlayImage(kSide, kSide, [](int x, int y) -> Bgra {
    const BYTE level = (x + y) % 3 == 0 ? 250 : BYTE(20 * x);
    return {level, BYTE(255 - level), BYTE(y * 30), 255};
  });
  struct Case {
    int targetWidth, targetHeight, interpolation, other;
  };
  const Case cases[] = {{16, 16, IMAGE_RESIZE_LANCZOS, IMAGE_RESIZE_CUBIC},
                        {4, 4, IMAGE_RESIZE_SUPER, IMAGE_RESIZE_LANCZOS},
                        {4, 16, IMAGE_RESIZE_LANCZOS, IMAGE_RESIZE_LINEAR}};
  const auto draw = [](const std::vector<BYTE>& image, int width, int height, int targetWidth, int targetHeight) {
    auto mixer = MakeComponent<IOverlayMixer>(CreateOverlayMixer);
    EXPECT_EQ(mixer->Init(CORE_PIXFMT_YUV420P, 20, 20), S_OK);
    EXPECT_EQ(mixer->AddOverlay(1, 0, width, height, width * 4, kFormat, image.data(), 2, 2, targetWidth,
                                targetHeight, kOpaque, 1),
              S_OK);
    TestFrame frame(20, 20, 60, 90, 160);
    BYTE* planes[3] = {frame.luma.data(), frame.chromaU.data(), frame.chromaV.data()};
    int* pitches[3] = {&frame.lumaPitch, &frame.chromaPitch, &frame.chromaPitch};
    EXPECT_EQ(mixer->Blend(planes, pitches), S_OK);
    return frame;
  };
  const auto prescaled = [&](int targetWidth, int targetHeight, int interpolation) {
    auto resizer = MakeComponent<IImageResizer>(CreateImageResizer);
    std::vector<BYTE> scaled(static_cast<std::size_t>(targetWidth) * targetHeight * 4);
    EXPECT_EQ(resizer->Init(4, kSide, kSide, targetWidth, targetHeight, interpolation), S_OK);
    EXPECT_EQ(resizer->Resize(pixels.data(), kSide * 4, scaled.data(), targetWidth * 4), S_OK);
    return draw(scaled, targetWidth, targetHeight, 0, 0);
  };
  for (const Case& c : cases) {
    const TestFrame got = draw(pixels, kSide, kSide, c.targetWidth, c.targetHeight);
    const TestFrame want = prescaled(c.targetWidth, c.targetHeight, c.interpolation);
    const TestFrame other = prescaled(c.targetWidth, c.targetHeight, c.other);
    EXPECT_EQ(got.luma, want.luma) << c.targetWidth << "x" << c.targetHeight;
    EXPECT_EQ(got.chromaU, want.chromaU) << c.targetWidth << "x" << c.targetHeight;
    EXPECT_NE(got.luma, other.luma) << c.targetWidth << "x" << c.targetHeight;
  }
}

}  // namespace
