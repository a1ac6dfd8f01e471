// A player made without the library object, for tests that reach what the
// library object hides: it opens the scripted movie synchronously with the
// host's sound output `sound`.
#pragma once

#include <gtest/gtest.h>

#include "engine/player/morva_player.h"

inline CMorvaPlayer* OpenDirectPlayer(IMorvaVideoSound* sound) {
  auto* player = new CMorvaPlayer;
  player->AddRef();
  auto* request = new OpenRequest{};
  request->path[0] = u'm';
  request->hostSound = sound;
  EXPECT_EQ(player->SendCommand(PLAYER_CMD_OPEN, reinterpret_cast<UINT_PTR>(request), 0), S_OK);
  return player;
}
