#include "engine/base/module_startup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/com_references.h"
#include "engine/base/module_startup_test_hooks.h"
#include "engine/morvavid_main.h"
#include "platform/module.h"

namespace {

HINSTANCE ThisModule() { return GetModuleHandleW(nullptr); }

class ModuleStartup : public ::testing::Test {
 protected:
  void TearDown() override {
    DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
    FailCoreComponentTableAllocationForTesting(false);
  }
};

TEST_F(ModuleStartup, AttachBuildsTheTableAndDetachFreesIt) {
  ASSERT_EQ(GetCoreComponentTable(), nullptr);
  ASSERT_EQ(DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  CoreComponentTable* table = GetCoreComponentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->module, nullptr);
  EXPECT_EQ(table->reserved, nullptr);
  EXPECT_NE(table->CreateVideoDecoder_MPEG2, nullptr);

  // A second attach leaves the table as it is.
  const CoreComponentTable before = *table;
  EXPECT_EQ(DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(GetCoreComponentTable(), table);
  EXPECT_EQ(std::memcmp(&before, table, sizeof before), 0);

  EXPECT_EQ(DllMain(ThisModule(), DLL_THREAD_ATTACH, nullptr), TRUE);
  EXPECT_EQ(DllMain(ThisModule(), DLL_THREAD_DETACH, nullptr), TRUE);
  EXPECT_EQ(GetCoreComponentTable(), table);

  EXPECT_EQ(DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(GetCoreComponentTable(), nullptr);
  EXPECT_EQ(DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr), TRUE);  // nothing left to free
}

// Makes a library object and drops it again: the factory's result.
HRESULT CreateAndRelease() {
  IMorvaVideo2* object = nullptr;
  const HRESULT result = CreateMorvavidMain(MORVA_VIDEO2_VERSION, &object, nullptr, nullptr);
  SafeRelease(&object);
  return result;
}

TEST_F(ModuleStartup, ATableThatCannotBeBuiltStillLetsTheModuleLoad) {
  FailCoreComponentTableAllocationForTesting(true);
  EXPECT_EQ(DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(GetCoreComponentTable(), nullptr);
  EXPECT_EQ(CreateAndRelease(), MORVA_E_NOT_INITIALIZED);

  FailCoreComponentTableAllocationForTesting(false);
  EXPECT_EQ(DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_NE(GetCoreComponentTable(), nullptr);
  EXPECT_EQ(CreateAndRelease(), S_OK);
}

}  // namespace
