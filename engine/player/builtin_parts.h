// The library's own reader and sound outputs, which an open uses when the
// host gave none. Each comes with one reference, or is null.
#pragma once

#include "engine/avi/split_file_reader.h"

IMorvaSplitFileReader* CreateBuiltInFileReader();
IMorvaVideoSound* CreateDirectSoundOutput();
IMorvaVideoSound* CreateSilentSoundOutput();
