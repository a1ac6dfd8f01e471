// The player's demultiplexer over an AVI parser: stream descriptions, the
// chunks of every stream as packets in file order, seeking and durations.
#pragma once

#include "engine/avi/avi_parser.h"
#include "engine/avi/morva_demuxer.h"
#include "engine/base/x_unknown.h"

class CMorvaDemuxerAvi final : public XUnknownObject<IMorvaDemuxer> {
 public:
  // Streams beyond this many are refused at Open, and so is a file whose
  // streams have no index entry (no idx1 and no OpenDML index, as an
  // interrupted recording leaves it): nothing of it could be read.
  static constexpr int kMaxStreams = 16;

  CMorvaDemuxerAvi(IMorvaVideoFileReader* reader, IMorvaSplitFileReader* split);

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE GetInfo(VideoInfo* info) override;
  HRESULT STDMETHODCALLTYPE GetMediaType(int stream, AM_MEDIA_TYPE* type) override;
  int STDMETHODCALLTYPE GetStreamCount() override;
  HRESULT STDMETHODCALLTYPE ReadPacket(MediaPacket* packet) override;
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG position, BOOL byFrame) override;
  LONGLONG STDMETHODCALLTYPE GetDuration(BOOL inFrames) override;

  const CMorvaParserAvi& Parser() const { return parser_; }

 private:
  // A read that came back short.
  static constexpr HRESULT kReadFault = static_cast<HRESULT>(0x8007001Eu);

  int ChooseStream() const;
  // Reads entry `n` of `stream` into a new block. With nothing allocated:
  // E_FAIL when the chunk is damaged (its header, its size or where it lies
  // does not check out), kReadFault when the reader fails for good.
  HRESULT ReadEntry(int stream, std::size_t n, BYTE** data, DWORD* size);
  // One try from the chunk's start.
  HRESULT ReadChunk(int stream, std::size_t n, BYTE** data, DWORD* size);
  // Reads entry `n` of `stream` into a new block: with nothing allocated,
  // E_FAIL when its header or its size does not check out, kReadFault when
  // fewer bytes arrive, E_OUTOFMEMORY.
  HRESULT ReadPayload(int stream, std::size_t n, BYTE** data, DWORD* size);
  // The chunk header and the payload of the index's size in one read.
  HRESULT ReadWholeChunk(int stream, std::size_t n, BYTE** data, DWORD* size);
  // One read of an 8-byte chunk header into `header` and `bytes` bytes of
  // payload into `payload`; kReadFault when fewer arrive.
  HRESULT ReadHeaderAndPayload(DWORD header[2], BYTE* payload, DWORD bytes);
  HRESULT ReadPayloadSize(int stream, const AviIndexEntry& entry, std::size_t n, DWORD* size);
  HRESULT CheckChunkHeader(int stream, std::size_t n, DWORD id, DWORD size) const;
  // Whether `size` bytes from `offset`, after a header of `header` bytes,
  // lie within the file.
  bool FitsInFile(LONGLONG offset, LONGLONG header, DWORD size) const;
  // A new block of `bytes` filled from the reader's position.
  HRESULT ReadBlock(std::size_t bytes, BYTE** data);
  HRESULT SeekToTime(LONGLONG time);
  // Where the restart for `time` must lie at the latest so that MPEG-1
  // video shows the right picture there; LLONG_MAX when the key entries
  // do.
  ULONGLONG OpenGroupRestart(LONGLONG time);
  // The payload of entry `n` of `stream` in a new block (freed with
  // _aligned_free); null when it cannot be read.
  BYTE* ReadEntryCopy(int stream, std::size_t n, DWORD* size);
  // Where an entry after `n` would start: the next entry, or the end.
  static ULONGLONG NextPosition(const AviStreamRecord& record, std::size_t n);
  static bool IsSingleChunkText(const AviStreamRecord& record);
  // Whether any stream has an index entry to read.
  bool HasIndexEntries() const;

  CMorvaParserAvi parser_;
  LONG cursors_[kMaxStreams] = {};
  // Where the reader stands after the last packet read, -1 when unknown; a
  // packet that starts there needs no SetPosition.
  LONGLONG readerPosition_ = -1;
  // Chunks in a row that could not be read.
  int unreadableChunks_ = 0;
  // Without a split read: header and payload of the last chunk read whole;
  // as large as the largest such chunk.
  OwnedArray<BYTE> chunkBuffer_;
};
