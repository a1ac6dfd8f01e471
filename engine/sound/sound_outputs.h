// The built-in sound outputs. Each is returned with a reference count of 0
// (the caller takes the first reference), or null when out of memory.
#pragma once

#include "engine/morvavid.h"

// Plays through DirectSound 8; its clock is the sound played so far.
IMorvaVideoSound* CreateMorvaVideoSound_DS();
// Plays nothing; its clock is the performance counter while started.
IMorvaVideoSound* CreateMorvaVideoSound_NULL();
