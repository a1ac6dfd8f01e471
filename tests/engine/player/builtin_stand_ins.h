// The library's own reader and sound outputs, which an open falls back on,
// are made here in this executable (it defines the functions of
// engine/player/builtin_parts.h): a sound output a test sets stands in for
// the library's own; unset, the library's own is made.
#pragma once

#include "engine/morvavid.h"

// Null gives the library's own again. The player takes its own references.
void SetBuiltInSoundOutputs(IMorvaVideoSound* directSound, IMorvaVideoSound* silent);
