// A demultiplexer that serves a scripted file: stream types and packets in
// file order. It stands in for the AVI demultiplexer in the player's own
// tests (this executable defines CreateMorvaDemuxerAvi to make one).
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "engine/avi/morva_demuxer.h"

struct ScriptedPacket {
  int stream;
  LONGLONG entry;
  LONGLONG start;
  LONGLONG end;
  std::vector<BYTE> data;
  int last = 0;
};

struct DemuxerScript {
  std::vector<AM_MEDIA_TYPE> types;  // owned by the script's user
  std::vector<ScriptedPacket> packets;
  VideoInfo info{};
  bool failOpen = false;
  bool holdOpen = false;  // the first Open waits until ReleaseHeldOpen
  int failReads = 0;      // the first reads of each demultiplexer fail
  // Streams whose type cannot be read, with the answer GetMediaType gives.
  std::map<int, HRESULT> typeFailures;
  // Runs on the worker thread as each demultiplexer seeks.
  std::function<void()> onSeek;
};

// The script the next demultiplexers serve.
void SetDemuxerScript(const DemuxerScript& script);
// Blocks until an Open is waiting, then lets it go on.
void WaitForHeldOpen();
void ReleaseHeldOpen();
int DemuxerOpens();
// ReadPacket calls since the script was set.
int DemuxerReads();
std::vector<LONGLONG> DemuxerSeeks();
