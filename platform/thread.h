// Thread start in the shape of the C runtime's _beginthreadex.
#pragma once

#include "platform/win_types.h"

inline constexpr unsigned CREATE_SUSPENDED = 0x4;

inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

using ThreadStartRoutine = unsigned (*)(void* argument);

// Returns the thread handle as a number, 0 on failure. The handle is
// waitable with WaitForSingleObject and must be closed with CloseHandle.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, ThreadStartRoutine start, void* argument,
                              unsigned flags, unsigned* threadId);

DWORD ResumeThread(HANDLE thread);
// Best effort: raising a priority needs privileges that a process rarely has.
BOOL SetThreadPriority(HANDLE thread, int priority);
DWORD GetCurrentThreadId();
