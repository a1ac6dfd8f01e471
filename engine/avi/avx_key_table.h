// The fixed key of the enciphered file variant: the byte at file position p
// is stored combined (XOR) with kAvxKeyTable[p % kAvxKeyTableSize].
#pragma once

#include "platform/win_types.h"

inline constexpr int kAvxKeyTableSize = 1024;

extern const BYTE kAvxKeyTable[kAvxKeyTableSize];
