// The converter's factory, its Init rules and its state.
#include "color_converter_fixture.h"
#include "support/interface_answers.h"

namespace {

TEST(ColorConverterFactory, OnlyTheServedVersionMakesAComponent) {
  for (const DWORD version : {CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0}}) {
    EXPECT_EQ(CreateColorConverter(version), nullptr) << version;
  }
}

TEST(ColorConverterFactory, CountsFromZeroAndAnswersItsOwnInterfaceOnly) {
  const LONG liveBefore = XBaseObject::LiveObjectCount();
  auto* converter = static_cast<IColorConverter*>(CreateColorConverter(CORE_COMPONENT_VERSION));
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(converter->AddRef(), 1u);
  ExpectAnswersOnlyItsOwnInterface(converter, IID_IColorConverter, IID_IImageResizer);
  EXPECT_EQ(converter->Release(), 0u);
  EXPECT_EQ(XBaseObject::LiveObjectCount(), liveBefore);
}

TEST(ColorConverterFactory, FillsTheRoutineTable) {
  void* converter = CreateColorConverter(CORE_COMPONENT_VERSION);
  EXPECT_EQ(ColorConverterRoutines.convertYuv420ToUyvy.load(), &ConvertYuv420ToUyvy);
  EXPECT_EQ(ColorConverterRoutines.copyYuv420Planar.load(), &CopyYuv420Planar);
  static_cast<IColorConverter*>(converter)->AddRef();
  static_cast<IColorConverter*>(converter)->Release();
}

TEST_F(ColorConverterTest, InitRefusesPairsWithoutExactlyOneThreePlaneSide) {
  const int refused[][2] = {{10, 10}, {2, 6}, {9, 9}, {0, 0}, {1, 4}};
  for (const auto& pair : refused) EXPECT_EQ(converter_->Init(pair[0], 16, 16, pair[1]), E_INVALIDARG);
}

// The other side's code is not checked; an unknown code converts nothing.
TEST_F(ColorConverterTest, UnknownOtherSideIsAcceptedAndWritesNothing) {
  const int accepted[][2] = {{10, 0}, {10, 11}, {10, -3}, {0, 10}, {12, 10}};
  for (const auto& pair : accepted) {
    ASSERT_EQ(converter_->Init(pair[0], 8, -4, pair[1]), S_OK);
    Planes planes(8, 4);
    std::vector<uint8_t> buffer(8 * 4 * 4, 0x5A);
    const std::vector<uint8_t> untouched = buffer;
    BYTE* bufferPlanes[1] = {buffer.data()};
    int bufferPitches[1] = {8};
    const std::vector<uint8_t> planeBefore = planes.y;
    if (pair[0] == CORE_PIXFMT_YUV420P) {
      EXPECT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), S_OK);
      EXPECT_EQ(buffer, untouched);
    } else {
      EXPECT_EQ(converter_->Convert(bufferPlanes, bufferPitches, planes.Addresses(), planes.pitch), S_OK);
      EXPECT_EQ(planes.y, planeBefore);
    }
  }
}

// Init takes any size; a picture without columns then converts to nothing
// in every format and either direction.
TEST_F(ColorConverterTest, PictureWithoutColumnsWritesNothing) {
  for (int format = CORE_PIXFMT_YV12; format <= CORE_PIXFMT_RGB32; ++format) {
    for (const int width : {0, -4}) {
      for (const bool fromPlanes : {true, false}) {
        const int src = fromPlanes ? CORE_PIXFMT_YUV420P : format;
        const int dst = fromPlanes ? format : CORE_PIXFMT_YUV420P;
        ASSERT_EQ(converter_->Init(src, width, -4, dst), S_OK);
        Planes planes(4, 4);
        const std::vector<uint8_t> planeBefore = planes.y;
        std::vector<uint8_t> buffer(4 * 4 * 4, 0x5A);
        const std::vector<uint8_t> untouched = buffer;
        BYTE* bufferPlanes[1] = {buffer.data()};
        int bufferPitches[1] = {4};
        const HRESULT result =
            fromPlanes ? converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches)
                       : converter_->Convert(bufferPlanes, bufferPitches, planes.Addresses(), planes.pitch);
        EXPECT_EQ(result, S_OK) << format << " width " << width;
        EXPECT_EQ(buffer, untouched) << format << " width " << width;
        EXPECT_EQ(planes.y, planeBefore) << format << " width " << width;
      }
    }
  }
}

TEST_F(ColorConverterTest, ConvertWithoutDirectionFailsAndWritesNothing) {
  Planes planes(4, 2);
  std::vector<uint8_t> buffer(4 * 2 * 4, 0x5A);
  BYTE* bufferPlanes[1] = {buffer.data()};
  int bufferPitches[1] = {4};
  EXPECT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), E_FAIL);
  ASSERT_EQ(converter_->Init(10, 4, 2, 9), S_OK);
  EXPECT_EQ(converter_->Reset(), S_OK);
  EXPECT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), E_FAIL);
  EXPECT_EQ(buffer, std::vector<uint8_t>(4 * 2 * 4, 0x5A));
}

TEST_F(ColorConverterTest, RefusedInitKeepsTheEarlierSettings) {
  ASSERT_EQ(converter_->Init(10, 4, -2, 9), S_OK);
  EXPECT_EQ(converter_->Init(2, 4, -2, 6), E_INVALIDARG);
  Planes planes(4, 2);
  std::vector<uint8_t> buffer(4 * 2 * 4, 0);
  BYTE* bufferPlanes[1] = {buffer.data()};
  int bufferPitches[1] = {4};
  EXPECT_EQ(converter_->Convert(planes.Addresses(), planes.pitch, bufferPlanes, bufferPitches), S_OK);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer[4 * i + 3], 255);  // still RGB32
}

}  // namespace
