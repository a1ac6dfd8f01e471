// The request records that travel with the player's open and seek
// commands. Each belongs to the player from the moment it is handed over.
#pragma once

#include "engine/morvavid.h"
#include "platform/win_types.h"

struct OpenRequest {
  WCHAR path[MORVA_MAX_PATH];  // at most 259 characters and a terminating null
  IMorvaVideoFileReader* hostReader;  // no reference held for the request
  IMorvaVideoSound* hostSound;        // no reference held for the request
};

struct SeekRequest {
  LONGLONG position;
  LONG mode;  // MORVA_SEEK_TIME or MORVA_SEEK_FRAME
};
