#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/codec/skipped_picture_writer.h"
#include "core/codec/video_encoder_mpeg1.h"
#include "tests/core/codec/video_encoder_fixture.h"

namespace {

constexpr int kSkipped = -1;  // a call without planes, in the call scripts below

Mpeg1EncoderSettings FixedQuantiser(int quantiser, int gopSize = 12) { return {25, 1, 0, 0, quantiser, gopSize}; }

int TemporalReference(const Bytes& picture) {
  const long at = FindStartCode(picture, 0x00);
  if (at < 0) return -1;
  return picture[at + 4] << 2 | picture[at + 5] >> 6;
}

// The pictures field of a group-of-pictures time code, or -1 without one.
int TimeCodePictures(const Bytes& picture) {
  const long at = FindStartCode(picture, 0xB8);
  if (at < 0) return -1;
  const std::uint32_t bits = picture[at + 4] << 24 | picture[at + 5] << 16 | picture[at + 6] << 8 | picture[at + 7];
  return static_cast<int>(bits >> 7 & 0x3F);
}

class Mpeg1Encoder : public VideoEncoderSuite<IVideoEncoder_MPEG1, Mpeg1EncoderSettings, &CreateVideoEncoder_MPEG1> {
 protected:
  using VideoEncoderSuite::Call;
  // A coded picture of frame `frame`, or a skipped one for kSkipped.
  Bytes Call(int frame) {
    if (frame != kSkipped) return VideoEncoderSuite::Call(frame);
    return Encode(nullptr, nullptr);
  }
  // Bits per second of the stream, second by second, in bit-rate mode with a
  // fresh group every 12 pictures, 25 a second, of faint noise: at the finest
  // quantiser far more than the rates below, at the coarsest far less than
  // 200 kbit/s. With `skipEverySecond` every second call has no picture.
  std::vector<double> BitsEachSecond(int bitRate, int seconds, bool skipEverySecond) {
    std::vector<double> bits(static_cast<std::size_t>(seconds), 0.0);
    EXPECT_EQ(S_OK, Start(320, 240, {25, 1, 1, bitRate, 0, 12}));
    std::uint32_t noise = 1;
    for (int frame = 0; frame < 25 * seconds; ++frame) {
      EncoderTestPicture picture(320, 240, frame);
      AddNoise(picture, 4, 1, noise);
      const Bytes written = skipEverySecond && frame % 2 == 1 ? Call(kSkipped) : Call(picture);
      EXPECT_EQ(status_, S_OK) << "picture " << frame;
      bits[static_cast<std::size_t>(frame / 25)] += 8.0 * written.size();
    }
    return bits;
  }
};

TEST_F(Mpeg1Encoder, SkippedPictureAfterIAndPIsTheStandardBitString) {
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5)));
  Call(0);
  EXPECT_EQ(type_, 1);
  Call(1);
  EXPECT_EQ(type_, 2);
  const Bytes skipped = Call(kSkipped);
  EXPECT_EQ(status_, S_OK);
  EXPECT_EQ(type_, kUnsetType) << "a skipped picture leaves the picture type alone";
  const Bytes expected = {0x00, 0x00, 0x01, 0x00, 0x00, 0x97, 0xff, 0xf8, 0x80, 0x00, 0x00, 0x01, 0x01, 0x0a,
                          0x70, 0x10, 0x02, 0x00, 0x40, 0x08, 0x01, 0x00, 0x20, 0x04, 0x00, 0x80, 0x10, 0xce};
  EXPECT_EQ(skipped, expected);
}

TEST_F(Mpeg1Encoder, SkippedCifPictureHoldsElevenEscapes) {
  ASSERT_EQ(S_OK, Start(352, 288, FixedQuantiser(5)));
  Call(0);
  Call(1);
  EXPECT_EQ(Call(kSkipped).size(), 32u);
}

// A skip before any coded picture has nothing to repeat: it writes nothing
// then and follows the first coded picture in that picture's call. A skip
// right after the first coded picture is a picture of its own.
TEST_F(Mpeg1Encoder, SkipsBeforeTheFirstCodedPictureFollowIt) {
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5)));
  for (int held = 0; held < 2; ++held) {
    std::fill(out_.begin(), out_.end(), 0xAA);
    Call(kSkipped);
    EXPECT_EQ(status_, S_OK);
    EXPECT_EQ(outSize_, 0);
    EXPECT_TRUE(std::all_of(out_.begin(), out_.begin() + 64, [](std::uint8_t b) { return b == 0xAA; }));
  }
  const std::vector<Bytes> opening = SplitMpegVideoPictures(Call(0));
  EXPECT_EQ(type_, 1);
  ASSERT_EQ(opening.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TemporalReference(opening[i]), i) << "picture " << i;
  EXPECT_EQ(opening[1].size(), 28u) << "a skipped picture";
  const Bytes skipped = Call(kSkipped);
  EXPECT_EQ(skipped.size(), 28u);
  EXPECT_EQ(TemporalReference(skipped), 3);
}

TEST_F(Mpeg1Encoder, SkippedPicturesTakeTheirPlaceInTheNumbering) {
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5, 6)));
  // Display numbers 0 to 8; the group of six ends after picture 5.
  const int script[] = {0, 1, kSkipped, kSkipped, 4, kSkipped, 6, 7, kSkipped};
  const int references[] = {0, 1, 2, 3, 4, 5, 0, 1, 2};
  for (int i = 0; i < 9; ++i) {
    const Bytes picture = Call(script[i]);
    EXPECT_EQ(TemporalReference(picture), references[i]) << "picture " << i;
  }
  // The second group opens at display number 6 (25 pictures a second).
  EXPECT_EQ(TimeCodePictures(Call(6)), -1) << "a P picture has no group header";
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5, 6)));
  for (int frame : {0, 1, kSkipped, kSkipped, 4, kSkipped}) Call(frame);
  const Bytes opening = Call(6);
  EXPECT_EQ(type_, 1);
  EXPECT_EQ(TimeCodePictures(opening), 6);
  EXPECT_EQ(TemporalReference(opening), 0);
}

// Noise and scene cuts bring no I pictures of libavcodec's own choosing,
// in either rate mode: a group is twelve pictures long.
TEST_F(Mpeg1Encoder, IPicturesKeepTheGroupLengthWhateverTheContent) {
  const Mpeg1EncoderSettings modes[] = {FixedQuantiser(5), {25, 1, 1, 500000, 0, 12}};
  for (HardContent content : {HardContent::Noise, HardContent::SceneCuts})
    for (const Mpeg1EncoderSettings& settings : modes) {
      ASSERT_EQ(Start(352, 288, settings), S_OK);
      EXPECT_EQ(PictureTypesOf(content, 13), "IPPPPPPPPPPPI")
          << (content == HardContent::Noise ? "noise" : "scene cuts") << ", rate mode " << settings.rateMode;
    }
}

TEST_F(Mpeg1Encoder, QuantiserIsClampedToTheMpegRange) {
  auto firstPicture = [&](int quantiser) {
    EXPECT_EQ(S_OK, Start(320, 240, FixedQuantiser(quantiser)));
    return Call(3);
  };
  EXPECT_EQ(firstPicture(0), firstPicture(2));
  EXPECT_EQ(firstPicture(40), firstPicture(31));
  EXPECT_GT(firstPicture(2).size(), firstPicture(31).size());
}

double MeanOf(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last) {
  return std::accumulate(first, last, 0.0) / static_cast<double>(last - first);
}

TEST_F(Mpeg1Encoder, BitRateModeHoldsTheStreamNearTheRate) {
  // Over two seconds the rate controller reaches the high rate; the low one
  // lies below what this content costs at the coarsest quantiser, so it
  // only has to shrink.
  const std::vector<double> high = BitsEachSecond(6000000, 2, false);
  const std::vector<double> low = BitsEachSecond(1500000, 2, false);
  EXPECT_NEAR(MeanOf(high.begin(), high.end()), 6000000, 2400000);
  EXPECT_LT(MeanOf(low.begin(), low.end()), 0.6 * MeanOf(high.begin(), high.end()));
}

// libavcodec gives each picture it codes one picture's share of the rate
// and steers toward the bits due by the pictures' time stamps, which count
// the skipped pictures too; with a tolerance of ten seconds' bits that
// steering is slow. Unstamped, the stream with every second picture skipped
// settles near half the rate (about 105 kbit/s here); stamped, it reaches
// about 165 kbit/s from the eighth to the twentieth second and keeps
// rising. Without skips it holds about 197 kbit/s.
TEST_F(Mpeg1Encoder, BitRateModeCountsTheTimeOfSkippedPictures) {
  constexpr double kRate = 200000;
  const std::vector<double> whole = BitsEachSecond(static_cast<int>(kRate), 20, false);
  const std::vector<double> skipping = BitsEachSecond(static_cast<int>(kRate), 20, true);
  // The first seconds pay back the large pictures coded before the
  // quantiser has climbed.
  EXPECT_NEAR(MeanOf(whole.begin() + 8, whole.end()), kRate, 0.1 * kRate);
  const double skipped = MeanOf(skipping.begin() + 8, skipping.end());
  EXPECT_GT(skipped, 0.75 * kRate);
  EXPECT_LT(skipped, 1.1 * kRate);
}

TEST_F(Mpeg1Encoder, InitRefusals) {
  const Mpeg1EncoderSettings settings = FixedQuantiser(5);
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_I420, 320, 240, &settings), E_INVALIDARG);
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 320, 240, nullptr), E_INVALIDARG);
  const Mpeg1EncoderSettings badMode = {25, 1, 2, 0, 5, 12};
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 320, 240, &badMode), E_FAIL);
  for (int bitRate : {0, -5}) {
    const Mpeg1EncoderSettings nothingToSpend = {25, 1, 1, bitRate, 5, 12};
    EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 320, 240, &nothingToSpend), E_FAIL) << bitRate;
  }
  const Mpeg1EncoderSettings oddRate = {17, 1, 0, 0, 5, 12};
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 320, 240, &oddRate), E_FAIL) << "MPEG-1 has no 17 Hz";
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 0, 240, &settings), E_FAIL);
  // 24 a second, in the largest terms that still fit.
  const Mpeg1EncoderSettings hugeTerms = {2147483640, 89478485, 0, 0, 5, 12};
  EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, 320, 240, &hugeTerms), S_OK);
}

TEST_F(Mpeg1Encoder, EncodeFailsWithoutASuccessfulInit) {
  auto expectRefused = [&](const char* state) {
    for (int frame : {0, kSkipped}) {
      Call(frame);
      EXPECT_EQ(status_, E_FAIL) << state;
      EXPECT_EQ(outSize_, -1) << state;
      EXPECT_EQ(type_, kUnsetType) << state;
    }
  };
  width_ = 320;
  height_ = 240;
  out_.assign(320 * 240 * 3, 0);
  expectRefused("new");
  const Mpeg1EncoderSettings badMode = {25, 1, 2, 0, 5, 12};
  encoder_->Init(CORE_PIXFMT_YUV420P, 320, 240, &badMode);
  expectRefused("after a failed Init");
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5)));
  encoder_->Reset();
  expectRefused("after Reset");
}

// libavcodec writes into a packet of its own, so the only room that counts
// is the caller's buffer of width x height x 3 bytes: small pictures
// encode, down to the size whose buffer still holds the least first picture
// (a flat one, 37 bytes for one macroblock); smaller ones are refused at
// Init.
TEST_F(Mpeg1Encoder, SmallPicturesEncodeOrAreRefusedAtInit) {
  const struct {
    int width, height;
    bool flat;
  } accepted[] = {{64, 64, false}, {80, 64, false}, {16, 16, false}, {8, 2, true}};
  for (const auto& c : accepted) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ASSERT_EQ(S_OK, Start(c.width, c.height, FixedQuantiser(5)));
    Bytes stream;
    const int script[] = {0, kSkipped, 2, 3, kSkipped};
    for (int frame : script) {
      EncoderTestPicture picture(c.width, c.height, frame == kSkipped ? 0 : frame);
      if (c.flat)
        for (auto& plane : picture.samples) std::fill(plane.begin(), plane.end(), 128);
      const Bytes written = frame == kSkipped ? Call(kSkipped) : Call(picture);
      ASSERT_EQ(status_, S_OK);
      ASSERT_GT(outSize_, 0);
      stream.insert(stream.end(), written.begin(), written.end());
    }
    const std::string path = folder_->File("small.m1v");
    WriteBytes(path, stream);
    EXPECT_EQ(ProbedPictureTypes(path), "IPPPP");
    const std::string decoded = folder_->File("small.yuv");
    ASSERT_TRUE(RunFfmpeg("-i " + path + " -vsync passthrough -f rawvideo -pix_fmt yuv420p " + decoded));
    const Bytes pictures = ReadBytes(decoded);
    const auto pictureBytes = static_cast<std::ptrdiff_t>(c.width * c.height * 3 / 2);
    ASSERT_EQ(pictures.size(), std::size(script) * static_cast<std::size_t>(pictureBytes));
    for (std::ptrdiff_t i = 1; i < std::ssize(script); ++i) {
      if (script[i] != kSkipped) continue;
      const auto picture = pictures.begin() + i * pictureBytes;
      EXPECT_TRUE(std::equal(picture, picture + pictureBytes, picture - pictureBytes)) << "a skip repeats, picture " << i;
    }
  }
  const Mpeg1EncoderSettings settings = FixedQuantiser(5);
  for (const int width : {2, 6}) EXPECT_EQ(encoder_->Init(CORE_PIXFMT_YUV420P, width, 2, &settings), E_FAIL) << width;
}

TEST_F(Mpeg1Encoder, AnInitStartsAFreshStream) {
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5)));
  const Bytes first = Call(0);
  Call(1);
  Call(kSkipped);
  ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(5)));
  EXPECT_EQ(Call(0), first);
  EXPECT_EQ(TemporalReference(Call(kSkipped)), 1);
}

// ffmpeg decodes the stream with its skipped pictures: every call is one
// picture, of the type reported, and each decoded picture matches the
// source it stands for (a skipped one repeats the picture before it; skips
// before the first coded picture follow it and repeat it). At quantiser 4
// this content decodes at about 50 dB; a picture one place off shows the
// square two pixels away, about 29 dB, so 40 dB tells them apart.
TEST_F(Mpeg1Encoder, FfmpegDecodesTheStreamWithItsSkippedPictures) {
  constexpr int S = kSkipped;
  const std::vector<int> scripts[] = {
      {0, 1, 2, S, 4, S, S, 7, 8, 9, S, 11, 12, S, 14, 15},
      {S, S, S, 3, 4, S, 6},                 // skips first
      {0, S, S, S, 4, 5, S},                 // right after the first coded picture
      {0, 1, S, S, S, S, S, S, S, S, S, 11, S, S, 14},  // runs across the group of eight
  };
  for (const std::vector<int>& script : scripts) {
    SCOPED_TRACE(testing::Message() << "script of " << script.size() << " calls starting " << script[0] << ", " << script[1]);
    ASSERT_EQ(S_OK, Start(320, 240, FixedQuantiser(4, 8)));
    Bytes stream;
    std::string types;
    std::vector<int> shown;
    int held = 0;
    for (int frame : script) {
      const Bytes picture = Call(frame);
      ASSERT_EQ(status_, S_OK);
      stream.insert(stream.end(), picture.begin(), picture.end());
      if (frame == S && shown.empty()) {
        EXPECT_TRUE(picture.empty());
        ++held;
        continue;
      }
      ASSERT_FALSE(picture.empty());
      types += frame == S ? 'P' : "?IPB"[type_];
      shown.push_back(frame == S ? shown.back() : frame);
      for (; held > 0; --held) {
        types += 'P';
        shown.push_back(frame);
      }
    }
    ASSERT_EQ(shown.size(), script.size()) << "a picture for every call";
    const std::string path = folder_->File("skips.m1v");
    WriteBytes(path, stream);
    EXPECT_EQ(ProbedPictureTypes(path), types);
    for (std::size_t i = 8; i < script.size(); ++i) {
      if (script[i] == S) continue;
      EXPECT_EQ(types[i], 'I') << "skipped pictures count toward the group of eight";
      break;
    }

    const std::string decoded = folder_->File("skips.yuv");
    ASSERT_TRUE(RunFfmpeg("-i " + path + " -vsync passthrough -f rawvideo -pix_fmt yuv420p " + decoded));
    const Bytes pictures = ReadBytes(decoded);
    const std::size_t pictureBytes = 320 * 240 * 3 / 2;
    ASSERT_EQ(pictures.size(), pictureBytes * shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_GT(LumaPsnr(EncoderTestPicture(320, 240, shown[i]), pictures.data() + i * pictureBytes), 40.0)
          << "picture " << i;
  }
}

}  // namespace

namespace {

TEST(SkippedPictureWriter, StopsAtTheEndOfTheBuffer) {
  Bytes out(27, 0xAA);  // the 320 x 240 picture needs 28
  EXPECT_EQ(WriteSkippedPicture(2, MacroblockCount(320, 240), out.data(), static_cast<int>(out.size())), -1);
  out.resize(28);
  EXPECT_EQ(WriteSkippedPicture(2, MacroblockCount(320, 240), out.data(), 28), 28);
  EXPECT_EQ(WriteSkippedPicture(0, 1, out.data(), 28), 15) << "one macroblock is both first and last";
  EXPECT_EQ(WriteSkippedPicture(0, 0, out.data(), 28), -1);
  EXPECT_EQ(MacroblockCount(321, 241), 21 * 16);
}

}  // namespace
