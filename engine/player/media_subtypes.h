// The subtypes the decoder wrappers and the player name (published
// DirectShow values).
#pragma once

#include "platform/media_records.h"

constexpr GUID FourCCSubtype(DWORD value) {
  return GUID{value, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

inline constexpr GUID MEDIASUBTYPE_YUY2 = FourCCSubtype(MAKEFOURCC('Y', 'U', 'Y', '2'));
inline constexpr GUID MEDIASUBTYPE_YV12 = FourCCSubtype(MAKEFOURCC('Y', 'V', '1', '2'));
inline constexpr GUID MEDIASUBTYPE_PCM = FourCCSubtype(WAVE_FORMAT_PCM);
inline constexpr GUID MEDIASUBTYPE_RGB565 = {0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB555 = {0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB24 = {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB32 = {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

inline constexpr DWORD FOURCC_MPG1 = MAKEFOURCC('M', 'P', 'G', '1');
inline constexpr DWORD FOURCC_MPEG = MAKEFOURCC('M', 'P', 'E', 'G');
inline constexpr DWORD FOURCC_VP80 = MAKEFOURCC('V', 'P', '8', '0');
inline constexpr DWORD FOURCC_YV12 = MAKEFOURCC('Y', 'V', '1', '2');
inline constexpr WORD WAVE_FORMAT_MPEG = 0x50;
