// Small streams for the hand-built files of this folder's tests.
#pragma once

#include "support/avi_writer.h"

// `count` video chunks of `size` bytes ("00dc"), every `keyEvery`-th a key.
AviTestStream TestVideo(int count, int size = 100, int keyEvery = 1);
// Audio chunks of the given sizes, PCM with the given block alignment.
AviTestStream TestAudio(const std::vector<int>& sizes, WORD blockAlign = 4, const std::string& chunkId = "01wb");
AviTestStream TestText(int count, const std::string& chunkId);
