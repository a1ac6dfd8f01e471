#include "engine/base/x_unknown.h"

#include <gtest/gtest.h>

namespace {

constexpr IID IID_ITestThing = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr IID IID_IOther = {0x99999999, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

struct ITestThing : IUnknown {
  virtual int Value() = 0;
};

class CTestThing final : public XUnknownObject<ITestThing> {
 public:
  explicit CTestThing(int* destroyed) : destroyed_(destroyed) {}
  ~CTestThing() override {
    ++*destroyed_;
    // Code that runs during destruction may take and drop a reference.
    AddRef();
    Release();
  }

  int Value() override { return 42; }

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (AnswerInterface(iid, IID_ITestThing, static_cast<ITestThing*>(this), out)) return S_OK;
    return XUnknown::NonDelegatingQueryInterface(iid, out);
  }

 private:
  int* destroyed_;
};

class XUnknownTest : public ::testing::Test {
 protected:
  int destroyed_ = 0;
  ITestThing* thing_ = new CTestThing(&destroyed_);
};

TEST_F(XUnknownTest, FirstAddRefGivesOneAndTheLastReleaseDestroysOnce) {
  EXPECT_EQ(thing_->AddRef(), 1u);
  EXPECT_EQ(thing_->AddRef(), 2u);
  EXPECT_EQ(thing_->Release(), 1u);
  EXPECT_EQ(destroyed_, 0);
  EXPECT_EQ(thing_->Release(), 0u);
  EXPECT_EQ(destroyed_, 1);
}

TEST_F(XUnknownTest, NullOutPointerIsRefusedAndChangesNoCount) {
  thing_->AddRef();
  EXPECT_EQ(thing_->QueryInterface(IID_ITestThing, nullptr), E_POINTER);
  EXPECT_EQ(thing_->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(thing_->Release(), 0u);
}

TEST_F(XUnknownTest, UnknownInterfaceGivesNoInterfaceAndNull) {
  thing_->AddRef();
  void* out = &out;
  EXPECT_EQ(thing_->QueryInterface(IID_IOther, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(thing_->Release(), 0u);
}

TEST_F(XUnknownTest, OwnInterfaceAndIdentityEachAddAReference) {
  thing_->AddRef();
  void* own = nullptr;
  ASSERT_EQ(thing_->QueryInterface(IID_ITestThing, &own), S_OK);
  EXPECT_EQ(own, thing_);
  void* identity = nullptr;
  ASSERT_EQ(thing_->QueryInterface(IID_IUnknown, &identity), S_OK);
  EXPECT_NE(identity, nullptr);
  // The identity answers itself, so every interface leads to one pointer.
  void* again = nullptr;
  ASSERT_EQ(static_cast<IUnknown*>(identity)->QueryInterface(IID_IUnknown, &again), S_OK);
  EXPECT_EQ(again, identity);
  EXPECT_EQ(static_cast<IUnknown*>(again)->Release(), 3u);
  EXPECT_EQ(static_cast<IUnknown*>(identity)->Release(), 2u);
  EXPECT_EQ(static_cast<ITestThing*>(own)->Release(), 1u);
  EXPECT_EQ(thing_->Release(), 0u);
  EXPECT_EQ(destroyed_, 1);
}

TEST(XBaseObjectTest, LiveCountFollowsCreationAndDestruction) {
  constexpr int kObjects = 25;
  int destroyed = 0;
  const LONG before = XBaseObject::LiveObjectCount();
  ITestThing* things[kObjects];
  for (auto& thing : things) {
    thing = new CTestThing(&destroyed);
    thing->AddRef();
  }
  EXPECT_EQ(XBaseObject::LiveObjectCount(), before + kObjects);
  for (auto* thing : things) thing->Release();
  EXPECT_EQ(XBaseObject::LiveObjectCount(), before);
  EXPECT_EQ(destroyed, kObjects);
}

}  // namespace
