// What a host ported from Windows carries before any library header: the
// Win32 basics it was written against, as macros and global types, with the
// values and the 32-bit sizes Windows gives them.
#pragma once

#include <cstdint>

typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef int BOOL;
typedef LONG HRESULT;

#define TRUE 1
#define FALSE 0

#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  unsigned char Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
// guiddef.h spells the references as macros in C++, not as typedefs.
#define REFGUID const GUID &
#define REFIID const IID &
#define REFCLSID const IID &

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
