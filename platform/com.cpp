#include "platform/com.h"

#include <atomic>
#include <cstdlib>

#include "platform/module.h"
#include "platform/test_hooks.h"

namespace {
std::atomic<int> failingTaskAllocs{0};
}

void PlatformFailTaskAllocs(int count) { failingTaskAllocs = count; }

void* CoTaskMemAlloc(std::size_t bytes) {
  int remaining = failingTaskAllocs.load();
  while (remaining > 0) {
    if (failingTaskAllocs.compare_exchange_weak(remaining, remaining - 1)) return nullptr;
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void CoTaskMemFree(void* block) { std::free(block); }

void CoUninitialize() {
  using CoUninitializeFn = void (*)();
  auto uninitialize = reinterpret_cast<CoUninitializeFn>(GetProcAddress(GetModuleHandleW(kComRuntimeModule), "CoUninitialize"));
  if (uninitialize != nullptr) uninitialize();
}
