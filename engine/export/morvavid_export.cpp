// The shared library's face: the one exported factory, and the load and
// unload hooks that run the module's entry as a Windows loader would.
#include "engine/base/module_startup.h"
#include "engine/morvavid_main.h"
#include "platform/module.h"

static_assert(MORVA_VIDEO2_VERSION == MORVA_PACKAGE_VERSION, "the header's version is the build's");

extern "C" __attribute__((visibility("default"))) HRESULT CreateMorvaVideo2(DWORD version, IMorvaVideo2** out,
                                                                          IMorvaVideoFileReader* reader,
                                                                          IMorvaVideoSound* sound) {
  return CreateMorvavidMain(version, out, reader, sound);
}

namespace {

HMODULE ThisModule() { return ModuleOfAddress(reinterpret_cast<const void*>(&CreateMorvaVideo2)); }

// A failed attach cannot refuse a dlopen here; it leaves the library without
// its component table, so every creation reports MORVA_E_NOT_INITIALIZED.
__attribute__((constructor)) void AttachModule() { DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr); }
__attribute__((destructor)) void DetachModule() { DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr); }

}  // namespace
