#include "platform/window.h"

#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "platform/module.h"

// A window is a token whose address is its handle; it remembers its class.
struct HWND__ {
  std::u16string className;
  HINSTANCE instance;
};

namespace {

using ClassKey = std::pair<std::u16string, HINSTANCE>;

struct WindowRegistry {
  std::mutex mutex;
  std::set<ClassKey> classes;
  std::set<HWND> windows;
};

WindowRegistry& Registry() {
  static WindowRegistry registry;
  return registry;
}

HINSTANCE ClassInstance(HINSTANCE instance) { return instance != nullptr ? instance : GetModuleHandleW(nullptr); }

bool HasWindowOfClass(const WindowRegistry& registry, const ClassKey& key) {
  for (HWND window : registry.windows) {
    if (window->className == key.first && window->instance == key.second) return true;
  }
  return false;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  try {
    const auto [where, added] =
        registry.classes.emplace(windowClass->lpszClassName, ClassInstance(windowClass->hInstance));
    if (!added) return 0;
    // Atoms only need to be non-zero here; nothing looks classes up by them.
    return static_cast<ATOM>(0xC000 | (registry.classes.size() & 0x3FFF));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (className == nullptr) return FALSE;
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  try {
    const ClassKey key(className, ClassInstance(instance));
    if (HasWindowOfClass(registry, key)) return FALSE;
    return registry.classes.erase(key) != 0 ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

HWND CreateWindowExW(DWORD /*exStyle*/, LPCWSTR className, LPCWSTR /*windowName*/, DWORD /*style*/, int /*x*/,
                     int /*y*/, int /*width*/, int /*height*/, HWND /*parent*/, HMENU /*menu*/, HINSTANCE instance,
                     void* /*parameter*/) {
  if (className == nullptr) return nullptr;
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  try {
    ClassKey key(className, ClassInstance(instance));
    if (registry.classes.count(key) == 0) return nullptr;
    auto window = std::make_unique<HWND__>(HWND__{std::move(key.first), key.second});
    registry.windows.insert(window.get());
    return window.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

BOOL DestroyWindow(HWND window) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  if (registry.windows.erase(window) == 0) return FALSE;
  delete window;
  return TRUE;
}

BOOL IsWindow(HWND window) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return registry.windows.count(window) != 0 ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
