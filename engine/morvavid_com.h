// The COM basics the library's interfaces are built on: result codes,
// interface identifiers and IUnknown. They live in namespace morva, and none
// of them is a macro, so they meet no other header's Win32-style names
// (glib's TRUE and FALSE, Xmd.h's BOOL and BYTE). Methods use the target's
// default calling convention; every record has its natural C layout.
#pragma once

#include <cstdint>

namespace morva {

using HRESULT = std::int32_t;  // negative: failure
using BOOL = int;              // 0 is false, anything else true
using ULONG = std::uint32_t;

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

// Identifiers are equal when all their 16 bytes are.
constexpr bool operator==(const GUID& a, const GUID& b) {
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3;
}

// Every interface starts with these three. QueryInterface stores the
// interface for `iid` with a reference added and returns S_OK, or stores
// null and returns E_NOINTERFACE (E_POINTER for a null `out`). AddRef and
// Release return the new count; the object is destroyed when it reaches 0.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace morva
