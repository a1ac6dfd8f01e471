// The COM basics the library's interfaces are built on: result codes,
// interface identifiers and IUnknown. They live in namespace morva, and none
// of them is a macro, so they meet no other header's Win32-style names
// (glib's TRUE and FALSE, Xmd.h's BOOL and BYTE). Methods use the target's
// default calling convention; every record has its natural C layout.
//
// Hosts ported from Windows often carry a compatibility header that makes
// S_OK, E_FAIL, SUCCEEDED, FAILED and the like macros, which no namespace
// stops. The codes and their tests therefore also have names no such header
// defines (morva::kOk, morva::Failed, ...), and the Win32 spellings are
// declared in morva only where no macro has taken them; a host with the
// macros gets the same values from its own.
#pragma once

#include <cstdint>

namespace morva {

using HRESULT = std::int32_t;  // negative: failure
using BOOL = int;              // 0 is false, anything else true
using ULONG = std::uint32_t;

constexpr bool Succeeded(HRESULT result) { return result >= 0; }
constexpr bool Failed(HRESULT result) { return result < 0; }

inline constexpr HRESULT kOk = 0;                                               // S_OK
inline constexpr HRESULT kFalse = 1;                                            // S_FALSE
inline constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001u);   // E_NOTIMPL
inline constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002u);      // E_NOINTERFACE
inline constexpr HRESULT kInvalidPointer = static_cast<HRESULT>(0x80004003u);   // E_POINTER
inline constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);          // E_FAIL
inline constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);      // E_OUTOFMEMORY
inline constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);  // E_INVALIDARG

#ifndef SUCCEEDED
constexpr bool SUCCEEDED(HRESULT result) { return Succeeded(result); }
#endif
#ifndef FAILED
constexpr bool FAILED(HRESULT result) { return Failed(result); }
#endif
#ifndef S_OK
inline constexpr HRESULT S_OK = kOk;
#endif
#ifndef S_FALSE
inline constexpr HRESULT S_FALSE = kFalse;
#endif
#ifndef E_NOTIMPL
inline constexpr HRESULT E_NOTIMPL = kNotImplemented;
#endif
#ifndef E_NOINTERFACE
inline constexpr HRESULT E_NOINTERFACE = kNoInterface;
#endif
#ifndef E_POINTER
inline constexpr HRESULT E_POINTER = kInvalidPointer;
#endif
#ifndef E_FAIL
inline constexpr HRESULT E_FAIL = kFailure;
#endif
#ifndef E_OUTOFMEMORY
inline constexpr HRESULT E_OUTOFMEMORY = kOutOfMemory;
#endif
#ifndef E_INVALIDARG
inline constexpr HRESULT E_INVALIDARG = kInvalidArgument;
#endif

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
// Windows' guiddef.h makes REFIID a macro in C++; the library's own
// declarations therefore spell the parameter out.
#ifndef REFIID
using REFIID = const IID&;
#endif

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
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace morva
