#include "core/table/core_component_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/table/core_component_table_filling.h"
#include "engine/base/x_unknown.h"

namespace {

// The entries that must hold a factory, with the word each one occupies and
// its component's interface identifier as published.
struct FilledEntry {
  const char* name;
  CoreComponentFactory CoreComponentTable::*entry;
  std::size_t word;
  const IID& iid;
  const char* iidText;
};
const FilledEntry kFilledEntries[] = {
    {"CreateSampleConverter", &CoreComponentTable::CreateSampleConverter, 1, IID_ISampleConverter,
     "2E3E1463-7D62-4A91-A8DB-FC6880BB777C"},
    {"CreateAudioResampler", &CoreComponentTable::CreateAudioResampler, 2, IID_IAudioResampler,
     "001C9B80-ED3A-44D3-AC2C-D5FF82E1C3CE"},
    {"CreateChannelMixer", &CoreComponentTable::CreateChannelMixer, 3, IID_IChannelMixer,
     "59D547E9-66BF-4D89-972E-D5C1B792AC36"},
    {"CreateColorConverter", &CoreComponentTable::CreateColorConverter, 4, IID_IColorConverter,
     "EF41367F-625C-406F-B4D0-51A3CF1CA205"},
    {"CreateImageResizer", &CoreComponentTable::CreateImageResizer, 5, IID_IImageResizer,
     "04877FEC-1966-4373-9451-063E03F0A140"},
    {"CreateOverlayMixer", &CoreComponentTable::CreateOverlayMixer, 6, IID_IOverlayMixer,
     "BDFA28C2-5026-4603-9D67-9EDD52AD4E43"},
    {"CreateJpegEncoder", &CoreComponentTable::CreateJpegEncoder, 7, IID_IJpegEncoder,
     "3114A870-700B-418B-BA6F-A15AB398BFE1"},
    {"CreateVideoEncoder_MPEG4", &CoreComponentTable::CreateVideoEncoder_MPEG4, 8, IID_IVideoEncoder_MPEG4,
     "D3C81AA2-5860-46C3-ACEF-F3ABD9C0C9B9"},
    {"CreateAudioEncoder_MP3", &CoreComponentTable::CreateAudioEncoder_MP3, 10, IID_IAudioEncoder_MP3,
     "F57D4DC4-82BB-4E01-A73E-12373BEF6D4B"},
    {"CreateVideoEncoder_MPEG1", &CoreComponentTable::CreateVideoEncoder_MPEG1, 11, IID_IVideoEncoder_MPEG1,
     "DA713756-F21B-4225-B610-5D7F2671D74A"},
    {"CreateAudioDecoder_MPEGA", &CoreComponentTable::CreateAudioDecoder_MPEGA, 12, IID_IAudioDecoder_MPEGA,
     "A4B610C1-5C8D-4B11-86A0-19B0DB394F70"},
    {"CreateVideoDecoder_MPEG2", &CoreComponentTable::CreateVideoDecoder_MPEG2, 13, IID_IVideoDecoder_MPEG2,
     "C6EC3283-76D5-4487-8470-C93594DEEF32"},
    {"CreateVideoDecoder_VP80", &CoreComponentTable::CreateVideoDecoder_VP80, 14, IID_IVideoDecoder_VP80,
     "31174B83-6BCF-4D15-B8CD-706B0A68EEA6"},
};

constexpr std::size_t kTableWords = 15;
constexpr std::size_t kModuleWord = 0;
constexpr std::size_t kReservedWord = 9;

std::string IidText(const IID& iid) {
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", iid.Data1, iid.Data2,
                iid.Data3, iid.Data4[0], iid.Data4[1], iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5],
                iid.Data4[6], iid.Data4[7]);
  return text;
}

constexpr IID kForeignIid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

CoreComponentTable FilledTable() {
  CoreComponentTable table{};
  EXPECT_EQ(FillCoreComponentTable(&table), TRUE);
  return table;
}

TEST(CoreComponentTable, EachFactoryHoldsItsWordAndTheOthersStayNull) {
  const CoreComponentTable table = FilledTable();
  void* words[kTableWords];
  static_assert(sizeof words == sizeof table);
  std::memcpy(words, &table, sizeof words);
  EXPECT_EQ(words[kModuleWord], nullptr);
  EXPECT_EQ(words[kReservedWord], nullptr);
  int filled = 0;
  for (void* word : words) filled += word != nullptr;
  EXPECT_EQ(filled, static_cast<int>(std::size(kFilledEntries)));
  for (const FilledEntry& e : kFilledEntries) {
    CoreComponentFactory factory = table.*e.entry;
    ASSERT_NE(factory, nullptr) << e.name;
    EXPECT_EQ(std::memcmp(&words[e.word], &factory, sizeof factory), 0) << e.name << " is not word " << e.word;
  }
}

TEST(CoreComponentTable, InterfaceIdentifiersAreThePublishedOnes) {
  for (const FilledEntry& e : kFilledEntries) EXPECT_EQ(IidText(e.iid), e.iidText) << e.name;
}

TEST(CoreComponentTable, FormatCodesAndTheBytesOfOneSample) {
  const struct {
    int code;
    int expected;
  } pixelFormats[] = {
      {CORE_PIXFMT_NONE, 0},   {CORE_PIXFMT_YV12, 1},   {CORE_PIXFMT_YUY2, 2},  {CORE_PIXFMT_UYVY, 3},
      {CORE_PIXFMT_I420, 4},   {CORE_PIXFMT_YVYU, 5},   {CORE_PIXFMT_RGB555, 6}, {CORE_PIXFMT_RGB565, 7},
      {CORE_PIXFMT_RGB24, 8},  {CORE_PIXFMT_RGB32, 9},  {CORE_PIXFMT_YUV420P, 10},
  };
  for (const auto& f : pixelFormats) EXPECT_EQ(f.code, f.expected);

  const struct {
    int code;
    int expected;
    int bytes;
  } sampleFormats[] = {
      {CORE_SAMPLEFMT_U8, 1, 1},  {CORE_SAMPLEFMT_S16, 2, 2},   {CORE_SAMPLEFMT_S24, 3, 3},
      {CORE_SAMPLEFMT_S32, 4, 4}, {CORE_SAMPLEFMT_FLOAT, 5, 4},
  };
  for (const auto& f : sampleFormats) {
    EXPECT_EQ(f.code, f.expected);
    EXPECT_EQ(CoreSampleBytes(f.code), f.bytes) << "format " << f.code;
  }
  EXPECT_EQ(CORE_COMPONENT_VERSION, 0x0106003Cu);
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
