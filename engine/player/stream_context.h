// One accepted stream of the open file: its media type, decoder wrapper,
// the queue of decoded blocks and the counters that balance reading,
// decoding and consumption.
#pragma once

#include "engine/base/x_crit_sec.h"
#include "engine/player/block_free_list.h"
#include "engine/player/morva_decproc.h"
#include "engine/player/record_list.h"

// One decoded picture (YV12) or run of 16-bit PCM. Times are relative to
// the seek base, never negative, with their low 8 bits clear.
struct DecodedFrame {
  int stream;
  LONGLONG entry;  // for video the frame number
  LONGLONG start;
  LONGLONG end;
  int size;
  BYTE* data;  // 32-byte aligned
  int key;
  int last;  // 1 for the stream's last block
};

// The entry, times and flags a decoded block carries.
struct PictureLabel {
  LONGLONG entry;
  LONGLONG start;
  LONGLONG end;
  int key;
  int last;
};

struct StreamContext {
  StreamContext();
  ~StreamContext();
  StreamContext(const StreamContext&) = delete;
  StreamContext& operator=(const StreamContext&) = delete;

  // Builds the output type the wrapper must produce and hands both types
  // to it.
  HRESULT SetupDecoder();
  // Takes the frame; E_OUTOFMEMORY (the frame freed) when it cannot queue.
  HRESULT PushFrame(DecodedFrame* frame);
  // Moves the oldest block into `slot`; E_FAIL when the queue is empty.
  HRESULT PopFrame(DecodedFrame** slot);
  int QueuedCount();
  bool QueueEmpty() { return QueuedCount() == 0; }
  // The start of the oldest block; false when the queue is empty.
  bool PeekStart(LONGLONG* start);
  bool Ended();
  // Empties the queue and clears the end flag and the queued end (a seek).
  void Flush();
  // Drops what the decoder holds back, so that the next packet starts
  // afresh and hands out nothing to show (a seek; worker thread only).
  void RestartDecoder();
  // Sets the end flag when the queue is empty.
  void EndIfDrained();
  // Frees a block of this stream, to the free list when the stream's
  // wrapper takes its blocks from there; null is allowed.
  void FreeBlock(BYTE* block, int size);
  // Frees a record of this stream and its block likewise.
  void FreeFrame(DecodedFrame* frame);

  CRITICAL_SECTION lock;
  int streamNumber = -1;
  AM_MEDIA_TYPE mediaType;
  BOOL active = FALSE;
  int pendingCount = 0;
  int pendingLimit = 0;
  IMorvaDecproc* decoder = nullptr;
  RecordList<DecodedFrame> decoded;
  int decodedLimit = 0;
  BOOL ended = FALSE;
  // The end of the last block queued since the seek (the worker's).
  LONGLONG queuedEnd = 0;
  // The video wrapper's blocks (pictures of one exact size) come from here.
  BlockFreeList blocks;
  bool recyclesBlocks = false;
  // For a wrapper whose pictures trail their packets by one: the label of
  // the stream's packet taken before, which the next picture carries
  // (worker thread only); none right after a restart.
  PictureLabel previousLabel{};
  bool hasPreviousLabel = false;
  // After the stream's last packet, until the wrapper hands out no more
  // held pictures (worker thread only).
  bool draining = false;

 private:
  // The caller holds the lock, or is the context's last user.
  void FreeQueued();
};

void DeleteStreamContext(StreamContext* context);
