// The player's demultiplexer over an AVI parser: stream descriptions, the
// chunks of every stream as packets in file order, seeking and durations.
#pragma once

#include "engine/avi/avi_parser.h"
#include "engine/avi/morva_demuxer.h"
#include "engine/base/x_unknown.h"

class CMorvaDemuxerAvi final : public XUnknownObject<IMorvaDemuxer> {
 public:
  // Streams beyond this many are refused at Open.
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
  int ChooseStream() const;
  // Reads entry `n` of `stream` into a new block: E_FAIL, with nothing
  // allocated, when its header or its size does not check out.
  HRESULT ReadPayload(int stream, std::size_t n, BYTE** data, DWORD* size);
  // The chunk header and the payload of the index's size in one read.
  HRESULT ReadWholeChunk(int stream, std::size_t n, BYTE** data, DWORD* size);
  // One read of an 8-byte chunk header into `header` and `bytes` bytes of
  // payload into `payload`; false when fewer arrive.
  bool ReadHeaderAndPayload(DWORD header[2], BYTE* payload, DWORD bytes);
  HRESULT ReadPayloadSize(int stream, const AviIndexEntry& entry, std::size_t n, DWORD* size);
  HRESULT CheckChunkHeader(int stream, std::size_t n, DWORD id, DWORD size) const;
  // Whether `size` bytes from `offset`, after a header of `header` bytes,
  // lie within the file.
  bool FitsInFile(LONGLONG offset, LONGLONG header, DWORD size) const;
  // A new block of `bytes` filled from the reader's position; null when it
  // cannot be had or filled.
  BYTE* ReadBlock(std::size_t bytes);
  HRESULT SeekToTime(LONGLONG time);
  // Where the restart for `time` must lie at the latest so that MPEG-1
  // video shows the right picture there; LLONG_MAX when the key entries
  // do.
  ULONGLONG OpenGroupRestart(LONGLONG time);
  // The payload of entry `n` of `stream`, read from wherever the reader
  // stands, in a new block (freed with _aligned_free); null when it cannot
  // be read.
  BYTE* ReadEntryCopy(int stream, std::size_t n, DWORD* size);
  // Where an entry after `n` would start: the next entry, or the end.
  static ULONGLONG NextPosition(const AviStreamRecord& record, std::size_t n);
  static bool IsSingleChunkText(const AviStreamRecord& record);

  CMorvaParserAvi parser_;
  LONG cursors_[kMaxStreams] = {};
  // Where the reader stands after the last packet read, -1 when unknown; a
  // packet that starts there needs no SetPosition.
  LONGLONG readerPosition_ = -1;
  // Without a split read: header and payload of the last chunk read whole;
  // as large as the largest such chunk.
  OwnedArray<BYTE> chunkBuffer_;
};
