// A COM runtime stand-in that counts calls. The "full" variant exports both
// entry points, "uninitialize_only" lacks CoInitializeEx, and "failing"
// answers CoInitializeEx with a failure.
#include "tests/engine/base/com_runtime/ole32_stand_in.h"

#include <atomic>

#include "platform/win_types.h"

namespace {
std::atomic<int> initializeCalls{0};
std::atomic<int> uninitializeCalls{0};
std::atomic<unsigned> lastFlags{0};
}  // namespace

extern "C" {

int StandInInitializeCalls() { return initializeCalls; }
int StandInUninitializeCalls() { return uninitializeCalls; }
unsigned StandInLastInitializeFlags() { return lastFlags; }

#if !defined(OLE32_VARIANT_uninitialize_only)
HRESULT CoInitializeEx(void* reserved, DWORD flags) {
  if (reserved != nullptr) return E_INVALIDARG;
  ++initializeCalls;
  lastFlags = flags;
#if defined(OLE32_VARIANT_failing)
  return E_FAIL;
#else
  return S_OK;
#endif
}
#endif

void CoUninitialize() { ++uninitializeCalls; }
}
