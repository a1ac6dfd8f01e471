// The player's source of data: a file's streams, their media types and
// their chunks as packets in file order.
#pragma once

#include "engine/avi/split_file_reader.h"
#include "platform/media_records.h"

struct StreamContext;

inline constexpr IID IID_IMorvaDemuxer = {0xD3776A0A, 0xD04B, 0x4EE8, {0xA1, 0x9E, 0xC0, 0xB6, 0x08, 0xCC, 0xFD, 0x6F}};

// Allocated and cleared by the player; filled by ReadPacket.
struct MediaPacket {
  int stream;        // -1 when no packet is left
  LONGLONG entry;    // index entry number; for video the frame number
  LONGLONG start;    // 100-nanosecond units
  LONGLONG end;      // start of the stream's next entry, or of its end
  int size;
  BYTE* data;        // 32-byte aligned, freed with _aligned_free; null for a lost chunk
  int key;
  int last;
  StreamContext* owner;  // set by the player
};

struct IMorvaDemuxer : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInfo(VideoInfo* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMediaType(int stream, AM_MEDIA_TYPE* type) = 0;
  virtual int STDMETHODCALLTYPE GetStreamCount() = 0;
  // S_OK, S_FALSE with stream -1 at the end, E_POINTER, or E_FAIL when the
  // reader or the memory failed (the same entry comes next time). A chunk
  // that does not hold what the index says comes as its stream's packet
  // without data (size 0).
  virtual HRESULT STDMETHODCALLTYPE ReadPacket(MediaPacket* packet) = 0;
  virtual HRESULT STDMETHODCALLTYPE Seek(LONGLONG position, BOOL byFrame) = 0;
  virtual LONGLONG STDMETHODCALLTYPE GetDuration(BOOL inFrames) = 0;

 protected:
  ~IMorvaDemuxer() = default;
};

// A new demultiplexer over `reader` (may be null: the parser then makes its
// own), with a count of 0; null when it cannot be made. `split` is the same
// reader's split read when it is one of the library's own readers.
IMorvaDemuxer* CreateMorvaDemuxerAvi(IMorvaVideoFileReader* reader, IMorvaSplitFileReader* split = nullptr);
