#include <gtest/gtest.h>

#include "core/video/image_resizer.h"
#include "core/video/overlay_mixer.h"
#include "engine/base/x_unknown.h"
#include "support/interface_answers.h"

namespace {

struct ResizerFactory {
  using Interface = IImageResizer;
  static constexpr CoreComponentFactory kCreate = CreateImageResizer;
  static constexpr const IID& kIid = IID_IImageResizer;
  static constexpr const IID& kOtherIid = IID_IOverlayMixer;
};

struct MixerFactory {
  using Interface = IOverlayMixer;
  static constexpr CoreComponentFactory kCreate = CreateOverlayMixer;
  static constexpr const IID& kIid = IID_IOverlayMixer;
  static constexpr const IID& kOtherIid = IID_IImageResizer;
};

template <class Factory>
class ComponentFactoryTest : public ::testing::Test {};

using Factories = ::testing::Types<ResizerFactory, MixerFactory>;
TYPED_TEST_SUITE(ComponentFactoryTest, Factories);

TYPED_TEST(ComponentFactoryTest, OnlyTheServedVersionMakesAComponent) {
  const LONG live = XBaseObject::LiveObjectCount();
  for (const DWORD version : {CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0}}) {
    EXPECT_EQ(TypeParam::kCreate(version), nullptr) << version;
  }
  EXPECT_EQ(XBaseObject::LiveObjectCount(), live);
}

TYPED_TEST(ComponentFactoryTest, CountStartsAtZeroAndTheLastReleaseDestroys) {
  const LONG live = XBaseObject::LiveObjectCount();
  auto* component = static_cast<typename TypeParam::Interface*>(TypeParam::kCreate(CORE_COMPONENT_VERSION));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(XBaseObject::LiveObjectCount(), live + 1);
  EXPECT_EQ(component->AddRef(), 1u);
  EXPECT_EQ(component->Release(), 0u);
  EXPECT_EQ(XBaseObject::LiveObjectCount(), live);
}

TYPED_TEST(ComponentFactoryTest, QueryInterfaceAnswersOnlyItsOwnInterface) {
  auto* component = static_cast<typename TypeParam::Interface*>(TypeParam::kCreate(CORE_COMPONENT_VERSION));
  ASSERT_NE(component, nullptr);
  component->AddRef();
  ExpectAnswersOnlyItsOwnInterface(component, TypeParam::kIid, TypeParam::kOtherIid);
  EXPECT_EQ(component->Release(), 0u);
}

}  // namespace
