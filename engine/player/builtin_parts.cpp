#include "engine/player/builtin_parts.h"

#include <new>

#include "engine/avi/win32_file_reader.h"
#include "engine/base/com_references.h"
#include "engine/sound/sound_outputs.h"

IMorvaSplitFileReader* CreateBuiltInFileReader() {
  return WithReference<IMorvaSplitFileReader>(new (std::nothrow) CMorvaVideoFileReader);
}
IMorvaVideoSound* CreateDirectSoundOutput() { return WithReference(CreateMorvaVideoSound_DS()); }
IMorvaVideoSound* CreateSilentSoundOutput() { return WithReference(CreateMorvaVideoSound_NULL()); }
