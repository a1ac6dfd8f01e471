// Hooks that make platform calls fail on demand or show how far other
// threads have got; only tests call them.
#pragma once

#include "platform/win_types.h"

// Makes the next `count` task allocations fail; 0 restores normal behaviour.
void PlatformFailTaskAllocs(int count);

// The next Lock of any secondary buffer fails with `error`;
// DSERR_BUFFERLOST also loses the buffer. S_OK clears a pending failure.
void DirectSoundFailNextLock(HRESULT error);

// Threads now blocked in an untimed wait on an event that was not set when
// they began it. A test waits for the count to rise to know that another
// thread has got as far as such a wait, e.g. a sender waiting for its reply.
int PlatformBlockedUntimedWaits();
