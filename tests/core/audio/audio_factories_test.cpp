#include <gtest/gtest.h>

#include "core/audio/audio_component_factories.h"
#include "engine/base/x_unknown.h"
#include "support/interface_answers.h"

namespace {

struct FactoryCase {
  const char* name;
  CoreComponentFactory factory;
  const IID* iid;
};

const FactoryCase kFactories[] = {
    {"sample converter", CreateSampleConverter, &IID_ISampleConverter},
    {"resampler", CreateAudioResampler, &IID_IAudioResampler},
    {"channel mixer", CreateChannelMixer, &IID_IChannelMixer},
};

TEST(AudioFactories, OnlyTheComponentVersionMakesAnObject) {
  for (const FactoryCase& c : kFactories) {
    const LONG before = XBaseObject::LiveObjectCount();
    for (DWORD version : {CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0}}) {
      EXPECT_EQ(nullptr, c.factory(version)) << c.name;
    }
    EXPECT_EQ(before, XBaseObject::LiveObjectCount()) << c.name;
  }
}

TEST(AudioFactories, ComponentLivesFromFirstAddRefToLastRelease) {
  for (const FactoryCase& c : kFactories) {
    const LONG before = XBaseObject::LiveObjectCount();
    auto* component = static_cast<IUnknown*>(c.factory(CORE_COMPONENT_VERSION));
    ASSERT_NE(nullptr, component) << c.name;
    EXPECT_EQ(before + 1, XBaseObject::LiveObjectCount());
    EXPECT_EQ(1u, component->AddRef());

    {
      SCOPED_TRACE(c.name);
      ExpectAnswersOnlyItsOwnInterface(component, *c.iid, IID_IColorConverter);
    }

    IUnknown* identity = nullptr;
    EXPECT_EQ(S_OK, component->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    identity->Release();

    EXPECT_EQ(0u, component->Release()) << c.name;
    EXPECT_EQ(before, XBaseObject::LiveObjectCount()) << c.name;
  }
}

}  // namespace
