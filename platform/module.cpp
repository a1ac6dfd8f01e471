#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <string>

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
  return BorrowLoaded(WideToUtf8(name).c_str());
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
  std::string path = map->l_name != nullptr ? map->l_name : "";
  if (path.empty()) {
    // The main program's map carries no name.
    char executable[4096];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return 0;
    path.assign(executable, static_cast<std::size_t>(length));
  }
  const std::u16string name = Utf8ToWide(path);
  if (name.size() >= capacity) return 0;
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  return static_cast<DWORD>(name.size());
}
