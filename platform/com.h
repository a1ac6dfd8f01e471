// The COM subset the engine calls: IUnknown, the task allocator and the
// run-time lookup of CoInitializeEx.
#pragma once

#include "platform/win_types.h"

using morva::IID_IUnknown;
using morva::IUnknown;

inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);

// The COM runtime is a module named "ole32.dll" that the process may hold;
// callers look CoInitializeEx up in it at run time.
using CoInitializeExFn = HRESULT (*)(void* reserved, DWORD flags);
inline constexpr WCHAR kComRuntimeModule[] = TEXT("ole32.dll");

// Forwards to the COM runtime's CoUninitialize; does nothing without one.
void CoUninitialize();
