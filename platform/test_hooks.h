// Hooks that make platform calls fail on demand; only tests call them.
#pragma once

#include "platform/win_types.h"

// Makes the next `count` task allocations fail; 0 restores normal behaviour.
void PlatformFailTaskAllocs(int count);

// The next Lock of any secondary buffer fails with `error`;
// DSERR_BUFFERLOST also loses the buffer. S_OK clears a pending failure.
void DirectSoundFailNextLock(HRESULT error);
