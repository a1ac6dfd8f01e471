// Chunk and list identifiers of the RIFF AVI layout.
#pragma once

#include "platform/media_records.h"

inline constexpr DWORD kFourccRiff = MAKEFOURCC('R', 'I', 'F', 'F');
inline constexpr DWORD kFourccList = MAKEFOURCC('L', 'I', 'S', 'T');
inline constexpr DWORD kFourccAvi = MAKEFOURCC('A', 'V', 'I', ' ');
inline constexpr DWORD kFourccAvix = MAKEFOURCC('A', 'V', 'I', 'X');
inline constexpr DWORD kFourccMovi = MAKEFOURCC('m', 'o', 'v', 'i');
inline constexpr DWORD kFourccAvih = MAKEFOURCC('a', 'v', 'i', 'h');
inline constexpr DWORD kFourccDmlh = MAKEFOURCC('d', 'm', 'l', 'h');
inline constexpr DWORD kFourccStrh = MAKEFOURCC('s', 't', 'r', 'h');
inline constexpr DWORD kFourccStrf = MAKEFOURCC('s', 't', 'r', 'f');
inline constexpr DWORD kFourccStrn = MAKEFOURCC('s', 't', 'r', 'n');
inline constexpr DWORD kFourccIndx = MAKEFOURCC('i', 'n', 'd', 'x');
inline constexpr DWORD kFourccIdx1 = MAKEFOURCC('i', 'd', 'x', '1');

// The stream number in a chunk id's first two characters ("01wb" is 1),
// taken from their byte values without any other check.
inline int StreamNumberOfChunkId(DWORD id) {
  const int c0 = static_cast<int>(id & 0xFF);
  const int c1 = static_cast<int>((id >> 8) & 0xFF);
  return (c0 - 48) * 10 + (c1 - 48);
}

// "MPG1" and "MPEG" name the MPEG video codec in any letter case; ffmpeg
// writes "mpg1".
inline bool IsMpegVideoFourcc(DWORD fourcc) {
  DWORD upper = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto letter = static_cast<BYTE>(fourcc >> shift);
    upper |= static_cast<DWORD>(letter >= 'a' && letter <= 'z' ? letter - ('a' - 'A') : letter) << shift;
  }
  return upper == FOURCC_MPG1 || upper == FOURCC_MPEG;
}
