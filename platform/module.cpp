#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "platform/try_grow.h"
#include "platform/wide_string.h"

// A module handle is the dynamic loader's handle. Handles are borrowed, as
// GetModuleHandle's are on Windows: the count dlopen takes is dropped again.
static HMODULE BorrowLoaded(const char* fileName) {
  void* module = dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD);
  if (module != nullptr && fileName != nullptr) dlclose(module);
  return module;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name == nullptr) return BorrowLoaded(nullptr);
  std::string utf8Name;
  if (!TryGrow([&] { utf8Name = WideToUtf8(name); })) return nullptr;
  return BorrowLoaded(utf8Name.c_str());
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) { return module != nullptr && dlclose(module) == 0 ? TRUE : FALSE; }

BOOL DisableThreadLibraryCalls(HMODULE module) { return module != nullptr ? TRUE : FALSE; }

HMODULE ModuleOfAddress(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  return BorrowLoaded(info.dli_fname);
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  if (module == nullptr) module = BorrowLoaded(nullptr);
  link_map* map = nullptr;
  if (module == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return 0;
  const char* path = map->l_name != nullptr ? map->l_name : "";
  char executable[4096];
  if (*path == 0) {
    // The main program's map carries no name.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return 0;
    executable[length] = 0;
    path = executable;
  }
  std::u16string name;
  if (!TryGrow([&] { name = Utf8ToWide(path); })) return 0;
  if (name.size() >= capacity) return 0;
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  return static_cast<DWORD>(name.size());
}
