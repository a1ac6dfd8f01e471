// Turns an AVI or OpenDML file into its main header, one record per stream
// with that stream's index, and the positions of its "movi" lists. Reads
// only through an IMorvaVideoFileReader; an enciphered file is read through
// a deciphering reader from Open on.
#pragma once

#include <memory>

#include "engine/avi/avi_records.h"
#include "engine/avi/split_file_reader.h"

class CMorvaParserAvi {
 public:
  // Holds a reference to `reader`; without one the parser makes its own.
  // `split` is the same reader's split read when it is one of the
  // library's own (a host's reader is never asked for one).
  explicit CMorvaParserAvi(IMorvaVideoFileReader* reader, IMorvaSplitFileReader* split = nullptr);
  virtual ~CMorvaParserAvi();
  CMorvaParserAvi(const CMorvaParserAvi&) = delete;
  CMorvaParserAvi& operator=(const CMorvaParserAvi&) = delete;

  // Called once per parser.
  HRESULT Open(const WCHAR* path);

  // The chunk walk from the reader's position up to `end`.
  HRESULT ParseChunks(LONGLONG end);
  HRESULT ReadDword(DWORD* out);
  HRESULT ReadMainHeader();

  // An audio chunk occupies whole blocks of the stream's block alignment.
  static DWORD AlignAudioSize(DWORD size, const AviStreamRecord& record);

  HRESULT BuildIndex();
  void ResetIndex();
  LONGLONG GetVideoFrameCount() const;

  // Start time of entry `n` (whose payload starts at byte `bytes` of the
  // stream), or of the stream's end given the entry count and total bytes.
  static LONGLONG GetEntryTime(DWORD n, const AviStreamRecord& record, ULONGLONG bytes);
  static LONG FindEntryAtTime(const AviStreamRecord& record, LONGLONG time);
  static LONG FindKeyEntryAtTime(LONGLONG time, const AviStreamRecord& record);

  int StreamCount() const { return static_cast<int>(streams_.size()); }
  const AviStreamRecord& Stream(int n) const { return *streams_[static_cast<std::size_t>(n)]; }
  const AviMainHeader& MainHeader() const { return mainHeader_; }
  IMorvaVideoFileReader* Reader() const { return reader_; }
  // The split read of Reader(), null when it has none.
  IMorvaSplitFileReader* SplitReader() const { return split_; }
  LONGLONG FileSize() const { return fileSize_; }
  std::size_t MoviCount() const { return moviPositions_.size(); }
  LONGLONG MoviPosition(std::size_t n) const { return moviPositions_[n]; }

  // Lists nest no deeper than this; real files use four levels.
  static constexpr int kMaxListDepth = 16;

 private:
  using PendingRecord = std::unique_ptr<AviStreamRecord>;

  HRESULT WalkList(LONGLONG end, int depth);
  HRESULT ReadChunkPayload(DWORD id, DWORD size, PendingRecord& pending);
  HRESULT ReadBlock(OwnedArray<BYTE>& block, DWORD size);
  HRESULT ReadChunkCopy(OwnedArray<BYTE>& block, DWORD id, DWORD size);
  bool ReadExact(void* buffer, ULONGLONG bytes);
  bool FitsInFile(ULONGLONG bytes);
  HRESULT UseDecipheringReader();
  HRESULT CheckFormats() const;
  void FixMp3Timing();

  HRESULT BuildFromSuperIndexes();
  HRESULT BuildStreamFromSuperIndex(AviStreamRecord& record);
  HRESULT BuildFromIdx1();
  bool EveryStreamHasSuperIndex() const;
  void ReleaseIndexBlocks();

  AviMainHeader mainHeader_{};
  OwnedArray<std::unique_ptr<AviStreamRecord>> streams_;
  OwnedArray<BYTE> idx1_;
  OwnedArray<LONGLONG> moviPositions_;
  IMorvaVideoFileReader* reader_ = nullptr;
  IMorvaSplitFileReader* split_ = nullptr;  // reader_ or null
  LONGLONG fileSize_ = 0;
};
