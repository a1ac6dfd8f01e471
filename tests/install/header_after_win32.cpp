// A host ported from Windows includes its port layer first: S_OK, E_FAIL,
// SUCCEEDED, FAILED, TRUE, FALSE and REFIID are macros there, HRESULT, BOOL,
// GUID and IUnknown global types. The header still compiles, the macros and the
// library's own names give the same values, and the library answers in
// them.
#include "win32_port_layer.h"

#include <gtest/gtest.h>
#include <morvavid/morvavid.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr struct {
  HRESULT macro;
  morva::HRESULT own;
} kSameCodes[] = {
    {S_OK, morva::kOk},
    {S_FALSE, morva::kFalse},
    {E_NOTIMPL, morva::kNotImplemented},
    {E_NOINTERFACE, morva::kNoInterface},
    {E_POINTER, morva::kInvalidPointer},
    {E_FAIL, morva::kFailure},
    {E_OUTOFMEMORY, morva::kOutOfMemory},
    {E_INVALIDARG, morva::kInvalidArgument},
};

constexpr bool AllCodesAgree() {
  for (const auto& code : kSameCodes) {
    if (code.macro != code.own || SUCCEEDED(code.own) != morva::Succeeded(code.macro) ||
        FAILED(code.own) != morva::Failed(code.macro))
      return false;
  }
  return true;
}

static_assert(AllCodesAgree());
static_assert(FAILED(MORVA_E_NOT_OPEN) && morva::Failed(MORVA_E_NOT_OPEN));
static_assert(sizeof(HRESULT) == sizeof(morva::HRESULT) && sizeof(ULONG) == sizeof(morva::ULONG) &&
              sizeof(BOOL) == sizeof(morva::BOOL) && sizeof(GUID) == sizeof(morva::GUID));
#if MORVA_VIDEO2_VERSION_NUMBER < 0x02010500 || MORVA_VIDEO2_VERSION_MAJOR != 2
#error "the version macros are not those of the served version"
#endif

// A reader written as the port would write it: the port layer's own types
// and codes wherever the interface lets them in. It opens nothing.
class RefusingReader final : public IMorvaVideoFileReader {
 public:
  HRESULT QueryInterface(const morva::IID&, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  HRESULT Open(const char16_t*) override {
    ++opens_;
    return E_FAIL;
  }
  void Close() override {}
  int Read(void*, int) override { return 0; }
  std::int64_t SetPosition(std::int64_t) override { return -1; }
  std::int64_t GetPosition() override { return 0; }
  std::int64_t GetSize() override { return 0; }

  ULONG References() const { return references_; }
  int Opens() const { return opens_; }

 private:
  std::atomic<ULONG> references_{1};
  std::atomic<int> opens_{0};
};

TEST(HeaderAfterWin32, TheLibraryAnswersInTheMacrosValues) {
  IMorvaVideo2* video = nullptr;
  EXPECT_EQ(CreateMorvaVideo2(MORVA_VIDEO2_VERSION, nullptr, nullptr, nullptr), E_POINTER);
  const HRESULT refused = CreateMorvaVideo2(MORVA_VIDEO2_VERSION - 0x100, &video, nullptr, nullptr);
  EXPECT_TRUE(FAILED(refused));
  EXPECT_EQ(refused, MORVA_E_UNSUPPORTED_VERSION);

  RefusingReader reader;
  ASSERT_EQ(CreateMorvaVideo2(MORVA_VIDEO2_VERSION, &video, &reader, nullptr), S_OK);
  EXPECT_EQ(reader.References(), 2u);
  EXPECT_EQ(video->GetVersion(), static_cast<std::uint32_t>(MORVA_VIDEO2_VERSION_NUMBER));
  void* other = &reader;
  EXPECT_EQ(video->QueryInterface(IID_IMorvaVideoSoundCB, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(video->Open(nullptr, FALSE), E_INVALIDARG);
  EXPECT_EQ(video->Pause(TRUE), MORVA_E_NOT_OPEN);
  EXPECT_EQ(video->Open(u"movie.avi", FALSE), MORVA_E_OPEN_FAILED);
  EXPECT_EQ(reader.Opens(), 1);
  VideoInfo info{};
  EXPECT_EQ(video->GetVideoInfo(&info), E_FAIL);
  EXPECT_EQ(video->GetStatus(nullptr), E_POINTER);
  EXPECT_TRUE(SUCCEEDED(video->Close()));
  EXPECT_EQ(video->Release(), 0u);
  EXPECT_EQ(reader.References(), 1u);
}

}  // namespace
