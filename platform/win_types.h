// Basic Win32 scalar types, result codes and GUIDs, as the engine uses them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/morvavid_com.h"

using BOOL = morva::BOOL;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = morva::ULONG;
using UINT = unsigned int;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using HRESULT = morva::HRESULT;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
// WCHAR text, written as L"..." would be on Windows.
#define TEXT(quote) u##quote
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using HANDLE = void*;
using HMODULE = void*;
using HINSTANCE = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Interfaces use the platform's default calling convention on this target.
#define STDMETHODCALLTYPE

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// The result codes and identifiers are those of the public interfaces.
using morva::FAILED;
using morva::SUCCEEDED;
using morva::E_FAIL;
using morva::E_INVALIDARG;
using morva::E_NOINTERFACE;
using morva::E_NOTIMPL;
using morva::E_OUTOFMEMORY;
using morva::E_POINTER;
using morva::S_FALSE;
using morva::S_OK;

using morva::GUID;
using morva::IID;
using morva::REFIID;
using REFGUID = const GUID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
