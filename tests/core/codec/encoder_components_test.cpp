#include <gtest/gtest.h>

#include "core/codec/audio_encoder_mp3.h"
#include "core/codec/video_encoder_mpeg1.h"
#include "core/codec/video_encoder_mpeg4.h"

namespace {

struct EncoderFactory {
  const char* name;
  CoreComponentFactory create;
  const IID& iid;
};

const EncoderFactory kEncoders[] = {
    {"MPEG-1", &CreateVideoEncoder_MPEG1, IID_IVideoEncoder_MPEG1},
    {"MPEG-4", &CreateVideoEncoder_MPEG4, IID_IVideoEncoder_MPEG4},
    {"MP3", &CreateAudioEncoder_MP3, IID_IAudioEncoder_MP3},
};

TEST(EncoderComponents, FactoriesServeOnlyTheComponentVersion) {
  const LONG live = XBaseObject::LiveObjectCount();
  for (const EncoderFactory& f : kEncoders)
    for (DWORD version : {DWORD{0}, CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0x0106003D}})
      EXPECT_EQ(f.create(version), nullptr) << f.name << " " << version;
  EXPECT_EQ(XBaseObject::LiveObjectCount(), live);
}

TEST(EncoderComponents, ReferenceCountingAndInterfaces) {
  for (const EncoderFactory& f : kEncoders) {
    const LONG live = XBaseObject::LiveObjectCount();
    auto* component = static_cast<IUnknown*>(f.create(CORE_COMPONENT_VERSION));
    ASSERT_NE(component, nullptr) << f.name;
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live + 1);
    EXPECT_EQ(component->AddRef(), 1u) << f.name;

    void* same = nullptr;
    EXPECT_EQ(component->QueryInterface(f.iid, &same), S_OK) << f.name;
    EXPECT_EQ(same, component) << f.name;
    EXPECT_EQ(component->Release(), 1u) << "the answer added a reference";

    void* other = &other;
    EXPECT_EQ(component->QueryInterface(IID_IJpegEncoder, &other), E_NOINTERFACE) << f.name;
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(component->QueryInterface(f.iid, nullptr), E_POINTER) << f.name;

    EXPECT_EQ(component->Release(), 0u) << f.name;
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live) << f.name;
  }
}

}  // namespace
