// The library's start-up and shut-down: the one component table of the
// module, built when the module is attached and freed when it is detached.
#pragma once

#include "core/table/core_component_table.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// The module's component table; null before attach, after detach and when
// it could not be built.
CoreComponentTable* GetCoreComponentTable();

// The module's entry: attach builds the table, detach frees it. The load
// fails (FALSE) only when the module cannot name its own file; a table
// that cannot be built leaves the library loaded without one.
BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
