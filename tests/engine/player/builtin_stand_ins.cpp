#include "builtin_stand_ins.h"

#include <atomic>
#include <new>

#include "engine/avi/win32_file_reader.h"
#include "engine/player/builtin_parts.h"
#include "engine/sound/sound_outputs.h"

namespace {

std::atomic<IMorvaVideoSound*> directSoundStandIn{nullptr};
std::atomic<IMorvaVideoSound*> silentStandIn{nullptr};

IMorvaVideoSound* Referenced(IMorvaVideoSound* standIn, IMorvaVideoSound* (*libraryOwn)()) {
  IMorvaVideoSound* sound = standIn != nullptr ? standIn : libraryOwn();
  if (sound != nullptr) sound->AddRef();
  return sound;
}

}  // namespace

void SetBuiltInSoundOutputs(IMorvaVideoSound* directSound, IMorvaVideoSound* silent) {
  directSoundStandIn = directSound;
  silentStandIn = silent;
}

IMorvaSplitFileReader* CreateBuiltInFileReader() {
  IMorvaSplitFileReader* reader = new (std::nothrow) CMorvaVideoFileReader;
  if (reader != nullptr) reader->AddRef();
  return reader;
}
IMorvaVideoSound* CreateDirectSoundOutput() { return Referenced(directSoundStandIn, CreateMorvaVideoSound_DS); }
IMorvaVideoSound* CreateSilentSoundOutput() { return Referenced(silentStandIn, CreateMorvaVideoSound_NULL); }
