// A player made without the library object, for tests that reach what the
// library object hides: it opens the scripted movie synchronously with the
// host's sound output `sound`.
#pragma once

#include <gtest/gtest.h>

#include "engine/player/morva_player.h"

// The request of an open of the scripted movie, as the command carries it.
inline UINT_PTR NewOpenRequest(IMorvaVideoFileReader* reader, IMorvaVideoSound* sound) {
  auto* request = new OpenRequest{};
  request->path[0] = u'm';
  request->hostReader = reader;
  request->hostSound = sound;
  return reinterpret_cast<UINT_PTR>(request);
}

inline CMorvaPlayer* OpenDirectPlayer(IMorvaVideoSound* sound) {
  auto* player = new CMorvaPlayer;
  player->AddRef();
  EXPECT_EQ(player->SendCommand(PLAYER_CMD_OPEN, NewOpenRequest(nullptr, sound), 0), S_OK);
  return player;
}
