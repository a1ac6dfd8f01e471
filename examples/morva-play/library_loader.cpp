#include "library_loader.h"

#include <dlfcn.h>

#include <cstdio>

MorvaLibrary::~MorvaLibrary() {
  if (module_ != nullptr) dlclose(module_);
}

IMorvaVideo2* MorvaLibrary::Create(std::string* error) {
  module_ = dlopen(MORVA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) module_ = dlopen("libmorvavid.so", RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    *error = dlerror();
    return nullptr;
  }
  auto create = reinterpret_cast<CreateMorvaVideo2Fn>(dlsym(module_, "CreateMorvaVideo2"));
  if (create == nullptr) {
    *error = "CreateMorvaVideo2 not found";
    return nullptr;
  }
  IMorvaVideo2* object = nullptr;
  const morva::HRESULT result = create(MORVA_VIDEO2_VERSION, &object, nullptr, nullptr);
  if (morva::FAILED(result)) {
    char text[96];
    std::snprintf(text, sizeof text, "CreateMorvaVideo2 failed: 0x%08X %s", static_cast<unsigned>(result),
                  MorvaCodeName(result));
    *error = text;
    return nullptr;
  }
  return object;
}

const char* MorvaCodeName(morva::HRESULT code) {
  switch (code) {
    case MORVA_E_NOT_INITIALIZED:
      return "MORVA_E_NOT_INITIALIZED";
    case MORVA_E_UNSUPPORTED_VERSION:
      return "MORVA_E_UNSUPPORTED_VERSION";
    case MORVA_E_OUTOFMEMORY:
      return "MORVA_E_OUTOFMEMORY";
    case MORVA_E_OPEN_FAILED:
      return "MORVA_E_OPEN_FAILED";
    case MORVA_E_NOT_OPEN:
      return "MORVA_E_NOT_OPEN";
    case morva::E_FAIL:
      return "E_FAIL";
    case morva::E_INVALIDARG:
      return "E_INVALIDARG";
    case morva::E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    default:
      return "";
  }
}
