#include <gtest/gtest.h>

#include "core/codec/audio_decoder_mpega.h"
#include "core/codec/audio_encoder_mp3.h"
#include "core/codec/video_decoder_mpeg2.h"
#include "core/codec/video_decoder_vp80.h"
#include "core/codec/video_encoder_mpeg1.h"
#include "core/codec/video_encoder_mpeg4.h"

namespace {

struct CodecFactory {
  const char* name;
  CoreComponentFactory create;
  const IID& iid;
};

const CodecFactory kCodecs[] = {
    {"MPEG-1", &CreateVideoEncoder_MPEG1, IID_IVideoEncoder_MPEG1},
    {"MPEG-4", &CreateVideoEncoder_MPEG4, IID_IVideoEncoder_MPEG4},
    {"MP3", &CreateAudioEncoder_MP3, IID_IAudioEncoder_MP3},
    {"MPEG audio decoder", &CreateAudioDecoder_MPEGA, IID_IAudioDecoder_MPEGA},
    {"MPEG-1 video decoder", &CreateVideoDecoder_MPEG2, IID_IVideoDecoder_MPEG2},
    {"VP8 decoder", &CreateVideoDecoder_VP80, IID_IVideoDecoder_VP80},
};

TEST(CodecComponents, FactoriesServeOnlyTheComponentVersion) {
  const LONG live = XBaseObject::LiveObjectCount();
  for (const CodecFactory& f : kCodecs)
    for (DWORD version : {DWORD{0}, CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0x0106003D}})
      EXPECT_EQ(f.create(version), nullptr) << f.name << " " << version;
  EXPECT_EQ(XBaseObject::LiveObjectCount(), live);
}

TEST(CodecComponents, ReferenceCountingAndInterfaces) {
  for (const CodecFactory& f : kCodecs) {
    const LONG live = XBaseObject::LiveObjectCount();
    auto* component = static_cast<IUnknown*>(f.create(CORE_COMPONENT_VERSION));
    ASSERT_NE(component, nullptr) << f.name;
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live + 1);
    EXPECT_EQ(component->AddRef(), 1u) << f.name;

    void* same = nullptr;
    EXPECT_EQ(component->QueryInterface(f.iid, &same), S_OK) << f.name;
    EXPECT_EQ(same, component) << f.name;
    EXPECT_EQ(component->Release(), 1u) << "the answer added a reference";

    for (const CodecFactory& another : kCodecs) {
      if (&another == &f) continue;
      void* other = &other;
      EXPECT_EQ(component->QueryInterface(another.iid, &other), E_NOINTERFACE) << f.name << " as " << another.name;
      EXPECT_EQ(other, nullptr);
    }
    EXPECT_EQ(component->QueryInterface(f.iid, nullptr), E_POINTER) << f.name;

    EXPECT_EQ(component->Release(), 0u) << f.name;
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live) << f.name;
  }
}

}  // namespace
