#include "core/table/core_component_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/table/core_component_table_filling.h"
#include "engine/base/x_unknown.h"

namespace {

// The entries that must hold a factory; each component adds its line.
struct FilledEntry {
  const char* name;
  CoreComponentFactory CoreComponentTable::*entry;
  const IID& iid;
};
const FilledEntry kFilledEntries[] = {
    {"CreateSampleConverter", &CoreComponentTable::CreateSampleConverter, IID_ISampleConverter},
    {"CreateAudioResampler", &CoreComponentTable::CreateAudioResampler, IID_IAudioResampler},
    {"CreateChannelMixer", &CoreComponentTable::CreateChannelMixer, IID_IChannelMixer},
    {"CreateColorConverter", &CoreComponentTable::CreateColorConverter, IID_IColorConverter},
    {"CreateImageResizer", &CoreComponentTable::CreateImageResizer, IID_IImageResizer},
    {"CreateOverlayMixer", &CoreComponentTable::CreateOverlayMixer, IID_IOverlayMixer},
    {"CreateJpegEncoder", &CoreComponentTable::CreateJpegEncoder, IID_IJpegEncoder},
    {"CreateVideoEncoder_MPEG4", &CoreComponentTable::CreateVideoEncoder_MPEG4, IID_IVideoEncoder_MPEG4},
    {"CreateAudioEncoder_MP3", &CoreComponentTable::CreateAudioEncoder_MP3, IID_IAudioEncoder_MP3},
    {"CreateVideoEncoder_MPEG1", &CoreComponentTable::CreateVideoEncoder_MPEG1, IID_IVideoEncoder_MPEG1},
    {"CreateAudioDecoder_MPEGA", &CoreComponentTable::CreateAudioDecoder_MPEGA, IID_IAudioDecoder_MPEGA},
    {"CreateVideoDecoder_MPEG2", &CoreComponentTable::CreateVideoDecoder_MPEG2, IID_IVideoDecoder_MPEG2},
    {"CreateVideoDecoder_VP80", &CoreComponentTable::CreateVideoDecoder_VP80, IID_IVideoDecoder_VP80},
};

constexpr IID kForeignIid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

CoreComponentTable FilledTable() {
  CoreComponentTable table{};
  EXPECT_EQ(FillCoreComponentTable(&table), TRUE);
  return table;
}

TEST(CoreComponentTable, HoldsTheFactoriesAndNothingElse) {
  const CoreComponentTable table = FilledTable();
  EXPECT_EQ(table.module, nullptr);
  EXPECT_EQ(table.reserved, nullptr);
  int filled = 0;
  void* words[15];
  std::memcpy(words, &table, sizeof words);
  for (void* word : words) filled += word != nullptr;
  EXPECT_EQ(filled, static_cast<int>(std::size(kFilledEntries)));
  for (const FilledEntry& e : kFilledEntries) EXPECT_NE(table.*e.entry, nullptr) << e.name;
}

TEST(CoreComponentTable, FactoriesServeOnlyTheirVersion) {
  const CoreComponentTable table = FilledTable();
  for (const FilledEntry& e : kFilledEntries) {
    const LONG live = XBaseObject::LiveObjectCount();
    for (const DWORD version : {CORE_COMPONENT_VERSION - 1, CORE_COMPONENT_VERSION + 1, DWORD{0}, DWORD{0xFFFFFFFF}}) {
      EXPECT_EQ((table.*e.entry)(version), nullptr) << e.name << " " << version;
    }
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live) << e.name;
  }
}

TEST(CoreComponentTable, ComponentsCountTheirReferencesAndAnswerTheirInterface) {
  const CoreComponentTable table = FilledTable();
  for (const FilledEntry& e : kFilledEntries) {
    SCOPED_TRACE(e.name);
    const LONG live = XBaseObject::LiveObjectCount();
    auto* component = static_cast<IUnknown*>((table.*e.entry)(CORE_COMPONENT_VERSION));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live + 1);
    EXPECT_EQ(component->AddRef(), 1u);

    void* same = nullptr;
    ASSERT_EQ(component->QueryInterface(e.iid, &same), S_OK);
    EXPECT_EQ(same, component);
    EXPECT_EQ(component->Release(), 1u);  // the count QueryInterface added

    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->QueryInterface(kForeignIid, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(component->QueryInterface(e.iid, nullptr), E_POINTER);

    IUnknown* identity = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity->Release(), 1u);

    EXPECT_EQ(component->Release(), 0u);
    EXPECT_EQ(XBaseObject::LiveObjectCount(), live);
  }
}

TEST(CoreComponentTable, ClearingEmptiesEveryWord) {
  CoreComponentTable table = FilledTable();
  ClearCoreComponentTable(&table);
  const CoreComponentTable empty{};
  EXPECT_EQ(std::memcmp(&table, &empty, sizeof table), 0);
  auto* allocated = new CoreComponentTable{};
  FillCoreComponentTable(allocated);
  DeleteCoreComponentTable(allocated);  // ASan reports a leak or double free
}

}  // namespace
