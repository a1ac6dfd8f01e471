#include "engine/player/builtin_parts.h"

// Filled in once the reader and the sound outputs are part of the library.
IMorvaVideoFileReader* CreateBuiltInFileReader() { return nullptr; }
IMorvaVideoSound* CreateDirectSoundOutput() { return nullptr; }
IMorvaVideoSound* CreateSilentSoundOutput() { return nullptr; }
