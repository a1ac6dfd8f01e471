#include "engine/base/module_startup.h"

#include <new>

#include "core/table/core_component_table_filling.h"
#include "engine/base/module_startup_test_hooks.h"
#include "kit/dsp/dispatch.h"
#include "platform/module.h"

namespace {

CoreComponentTable* coreComponentTable = nullptr;
bool failTableAllocation = false;

// The kit picks its code paths at load, before the entry runs.
[[maybe_unused]] const bool kitDispatchSelected = (KitInitDispatch(), true);

BOOL Attach(HINSTANCE instance) {
  DisableThreadLibraryCalls(instance);
  if (coreComponentTable != nullptr) return TRUE;
  WCHAR fileName[MAX_PATH];
  if (GetModuleFileNameW(instance, fileName, MAX_PATH) == 0) return FALSE;
  CoreComponentTable* table = failTableAllocation ? nullptr : new (std::nothrow) CoreComponentTable{};
  if (table == nullptr) return TRUE;
  if (!FillCoreComponentTable(table)) {
    DeleteCoreComponentTable(table);
    return TRUE;
  }
  coreComponentTable = table;
  return TRUE;
}

void Detach() {
  if (coreComponentTable == nullptr) return;
  DeleteCoreComponentTable(coreComponentTable);
  coreComponentTable = nullptr;
}

}  // namespace

CoreComponentTable* GetCoreComponentTable() { return coreComponentTable; }

BOOL DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return Attach(instance);
    case DLL_PROCESS_DETACH:
      Detach();
      return TRUE;
    default:
      return TRUE;
  }
}

void FailCoreComponentTableAllocationForTesting(bool fail) { failTableAllocation = fail; }

CoreComponentTable* SwapCoreComponentTableForTesting(CoreComponentTable* table) {
  CoreComponentTable* previous = coreComponentTable;
  coreComponentTable = table;
  return previous;
}
