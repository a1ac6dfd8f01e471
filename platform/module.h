// Module handles and symbol lookup, over the dynamic loader.
#pragma once

#include "platform/win_types.h"

using FARPROC = void (*)();

inline constexpr DWORD MAX_PATH = 260;

// Only modules the process already holds are found, by file name or soname;
// a null name is the main program. Symbols are looked up in the module and
// what it depends on.
HMODULE GetModuleHandleW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
BOOL DisableThreadLibraryCalls(HMODULE module);
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD capacity);

// The handle of the shared object that contains `address`.
HMODULE ModuleOfAddress(const void* address);
