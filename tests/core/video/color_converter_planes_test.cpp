// Every direction at every kernel level reads and writes each plane of the
// three-plane side with its own pitch and stays inside planes of
// (width + 1)/2 x (height + 1)/2 chroma samples, and into planes writes each
// of those samples: odd and even sizes, both row orders, planes and
// one-buffer pictures of exactly their size.
#include <cstdlib>

#include "color_converter_fixture.h"

namespace {

constexpr int kFormats[] = {CORE_PIXFMT_YV12,   CORE_PIXFMT_YUY2,   CORE_PIXFMT_UYVY,  CORE_PIXFMT_I420,
                            CORE_PIXFMT_YVYU,   CORE_PIXFMT_RGB555, CORE_PIXFMT_RGB565, CORE_PIXFMT_RGB24,
                            CORE_PIXFMT_RGB32};

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{15, 3}, {16, 3}, {15, 4}, {16, 4}, {17, 5}, {67, 5}, {64, 6}, {1, 1}, {3, 1}};

// Tight planes first: the other pitch sets must give the same samples.
enum class PitchSet { Tight, WideLuma, AllApart };

void PitchesOf(PitchSet set, int width, int (&pitches)[3]) {
  const int chroma = (width + 1) / 2;
  switch (set) {
    case PitchSet::Tight: pitches[0] = width, pitches[1] = chroma, pitches[2] = chroma; return;
    case PitchSet::WideLuma: pitches[0] = 2 * width, pitches[1] = chroma, pitches[2] = chroma; return;
    case PitchSet::AllApart: pitches[0] = width + 3, pitches[1] = chroma + 5, pitches[2] = chroma + 2; return;
  }
}

// Bytes of the one-buffer picture of `format` with a pitch of `width`
// pixels, exactly up to its last byte.
size_t OneBufferBytes(int format, int width, int rows, bool isSource) {
  switch (format) {
    case CORE_PIXFMT_YV12:
    case CORE_PIXFMT_I420: return static_cast<size_t>(width) * rows + 2 * static_cast<size_t>(width / 2) * (rows / 2);
    case CORE_PIXFMT_YUY2:
    case CORE_PIXFMT_UYVY:
    case CORE_PIXFMT_YVYU:
      // A packed source has no padding; a packed destination's rows lie two
      // bytes per pixel of pitch apart.
      return isSource ? static_cast<size_t>(rows) * 4 * (width / 2)
                      : static_cast<size_t>(2 * width) * (rows - 1) + 4 * (width / 2);
    case CORE_PIXFMT_RGB555:
    case CORE_PIXFMT_RGB565: return static_cast<size_t>(2 * width) * rows;
    case CORE_PIXFMT_RGB24: return static_cast<size_t>(3 * width) * rows;
    default: return static_cast<size_t>(4 * width) * rows;
  }
}

// The samples of a plane row by row, without the padding of its pitch.
std::vector<uint8_t> Samples(const std::vector<uint8_t>& plane, int columns, int rows, int pitch) {
  std::vector<uint8_t> samples;
  for (int row = 0; row < rows; ++row) {
    const auto first = plane.begin() + static_cast<ptrdiff_t>(row) * pitch;
    samples.insert(samples.end(), first, first + columns);
  }
  return samples;
}

struct PlaneSamples {
  std::vector<uint8_t> y, u, v;
  bool operator==(const PlaneSamples&) const = default;
};

PlaneSamples SamplesOf(Planes& planes) {
  const int columns = (planes.width + 1) / 2;
  const int rows = (planes.height + 1) / 2;
  return {Samples(planes.y, planes.width, planes.height, planes.pitch[0]),
          Samples(planes.u, columns, rows, planes.pitch[1]), Samples(planes.v, columns, rows, planes.pitch[2])};
}

// The same random picture in any pitch set.
void FillPlanes(Planes& planes) {
  std::mt19937 random(7);
  for (int row = 0; row < planes.height; ++row)
    for (int x = 0; x < planes.width; ++x) planes.Y(row, x) = static_cast<uint8_t>(random());
  for (int row = 0; row < (planes.height + 1) / 2; ++row)
    for (int j = 0; j < (planes.width + 1) / 2; ++j) {
      planes.U(row, j) = static_cast<uint8_t>(random());
      planes.V(row, j) = static_cast<uint8_t>(random());
    }
}

class ColorConverterPlanesTest : public ColorConverterTest {
 protected:
  // The planes start out as `canary`: a sample left unwritten keeps it.
  PlaneSamples ToPlanes(int format, Size size, int height, PitchSet set, uint8_t canary = 0x00) {
    std::vector<uint8_t> buffer(OneBufferBytes(format, size.width, size.height, true));
    FillRandom(buffer, 5);
    BYTE* bufferPlanes[1] = {buffer.data()};
    int bufferPitches[1] = {size.width};
    int pitches[3];
    PitchesOf(set, size.width, pitches);
    Planes planes = Planes::Exact(size.width, size.height, pitches);
    std::fill(planes.y.begin(), planes.y.end(), canary);
    std::fill(planes.u.begin(), planes.u.end(), canary);
    std::fill(planes.v.begin(), planes.v.end(), canary);
    EXPECT_EQ(converter_->Init(format, size.width, height, CORE_PIXFMT_YUV420P), S_OK);
    EXPECT_EQ(converter_->Convert(bufferPlanes, bufferPitches, planes.Addresses(), planes.pitch), S_OK);
    return SamplesOf(planes);
  }

  std::vector<uint8_t> FromPlanes(int format, Size size, int height, PitchSet set) {
    int pitches[3];
    PitchesOf(set, size.width, pitches);
    Planes planes = Planes::Exact(size.width, size.height, pitches);
    FillPlanes(planes);
    std::vector<uint8_t> buffer(OneBufferBytes(format, size.width, size.height, false), 0x5A);
    BYTE* bufferPlanes[1] = {buffer.data()};
    int bufferPitches[1] = {size.width};
    EXPECT_EQ(converter_->Init(CORE_PIXFMT_YUV420P, size.width, height, format), S_OK);
    EXPECT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), S_OK);
    return buffer;
  }
};

TEST_F(ColorConverterPlanesTest, EveryDirectionUsesEachPlanesPitchAndStaysInside) {
  ForEachCpuLevel([&](KitCpuLevel level) {
    for (const int format : kFormats)
      for (const Size size : kSizes)
        for (const int height : {size.height, -size.height}) {
          SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.width << " x " << height << ", level "
                                          << static_cast<int>(level));
          const PlaneSamples tightPlanes = ToPlanes(format, size, height, PitchSet::Tight);
          EXPECT_TRUE(ToPlanes(format, size, height, PitchSet::Tight, 0xFF) == tightPlanes) << "a sample not written";
          const std::vector<uint8_t> tightBuffer = FromPlanes(format, size, height, PitchSet::Tight);
          for (const PitchSet set : {PitchSet::WideLuma, PitchSet::AllApart}) {
            EXPECT_TRUE(ToPlanes(format, size, height, set) == tightPlanes) << "to planes, pitch set " << int(set);
            EXPECT_EQ(FromPlanes(format, size, height, set), tightBuffer) << "from planes, pitch set " << int(set);
          }
        }
  });
}

}  // namespace
