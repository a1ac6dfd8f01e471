// Loads libmorvavid.so and makes the library object, as any host would.
#pragma once

#include <morvavid/morvavid.h>

#include <string>

class MorvaLibrary {
 public:
  MorvaLibrary() = default;
  ~MorvaLibrary();
  MorvaLibrary(const MorvaLibrary&) = delete;
  MorvaLibrary& operator=(const MorvaLibrary&) = delete;

  // The library object with its first reference, or null with `error` set.
  IMorvaVideo2* Create(std::string* error);

 private:
  void* module_ = nullptr;
};

// "MORVA_E_OPEN_FAILED" and the like; "" for codes the library does not name.
const char* MorvaCodeName(morva::HRESULT code);
