// The AVI structures the parser keeps, laid out as stored in the file
// (little-endian), and the per-stream record with its index.
#pragma once

#include <bit>

#include "engine/avi/owned_array.h"
#include "engine/base/media_type.h"
#include "platform/media_records.h"

static_assert(std::endian::native == std::endian::little, "AVI records are read as stored");

// The avih body.
struct AviMainHeader {
  DWORD dwMicroSecPerFrame;
  DWORD dwMaxBytesPerSec;
  DWORD dwPaddingGranularity;
  DWORD dwFlags;
  DWORD dwTotalFrames;
  DWORD dwInitialFrames;
  DWORD dwStreams;
  DWORD dwSuggestedBufferSize;
  DWORD dwWidth;
  DWORD dwHeight;
  DWORD dwReserved[4];
};
static_assert(sizeof(AviMainHeader) == 56);

// The strh body.
struct AviStreamHeader {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  WORD wPriority;
  WORD wLanguage;
  DWORD dwInitialFrames;
  DWORD dwScale;
  DWORD dwRate;
  DWORD dwStart;
  DWORD dwLength;
  DWORD dwSuggestedBufferSize;
  DWORD dwQuality;
  DWORD dwSampleSize;
  std::int16_t rcFrame[4];
};
static_assert(sizeof(AviStreamHeader) == 56);

inline constexpr DWORD kAviVideo = MAKEFOURCC('v', 'i', 'd', 's');
inline constexpr DWORD kAviAudio = MAKEFOURCC('a', 'u', 'd', 's');
inline constexpr DWORD kAviMidi = MAKEFOURCC('m', 'i', 'd', 's');
inline constexpr DWORD kAviText = MAKEFOURCC('t', 'x', 't', 's');

// One chunk of a stream.
struct AviIndexEntry {
  static constexpr ULONGLONG kKey = 1;
  static constexpr ULONGLONG kCheckHeader = 2;

  ULONGLONG positionAndFlags;  // payload bytes before this entry, shifted left by 2, then the flags
  LONGLONG offset;             // where reading starts: the chunk header when checked, else the payload
  DWORD size;

  ULONGLONG Position() const { return positionAndFlags >> 2; }
  bool IsKey() const { return (positionAndFlags & kKey) != 0; }
  bool ChecksHeader() const { return (positionAndFlags & kCheckHeader) != 0; }
};

struct AviStreamRecord {
  AviStreamHeader header{};
  OwnedArray<BYTE> format;
  OwnedArray<char> name;
  OwnedArray<BYTE> superIndex;  // "indx", its size, its payload; only until the index is built
  OwnedArray<AviIndexEntry> index;
  ULONGLONG totalBytes = 0;

  bool Is(DWORD kind) const { return header.fccType == kind; }
  std::size_t EntryCount() const { return index.size(); }

  // The format's leading fields; bytes the format lacks read as 0.
  BITMAPINFOHEADER VideoFormat() const { return FormatAs<BITMAPINFOHEADER>(); }
  WAVEFORMATEX AudioFormat() const { return FormatAs<WAVEFORMATEX>(); }

 private:
  template <class Record>
  Record FormatAs() const {
    Record record{};
    ReadFormatBlock(format.data(), format.size(), &record);
    return record;
  }
};
