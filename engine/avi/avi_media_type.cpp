#include "engine/avi/avi_media_type.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/media_type.h"

namespace {

constexpr ULONG kVideoHeaderBeforeBitmap = offsetof(VIDEOINFOHEADER, bmiHeader);
constexpr ULONG kOtherStreamSampleSize = 0x100000;

GUID UncompressedSubtype(WORD bitCount) {
  switch (bitCount) {
    case 1: return MEDIASUBTYPE_RGB1;
    case 4: return MEDIASUBTYPE_RGB4;
    case 8: return MEDIASUBTYPE_RGB8;
    case 16: return MEDIASUBTYPE_RGB565;
    case 24: return MEDIASUBTYPE_RGB24;
    case 32: return MEDIASUBTYPE_ARGB32;
    default: return GUID_NULL;
  }
}

// A third more than the writer suggests, else `fallback`.
ULONG SampleSize(const AviStreamRecord& record, ULONG fallback) {
  const DWORD suggested = record.header.dwSuggestedBufferSize;
  return suggested != 0 ? suggested * 3 / 2 : fallback;
}

LONGLONG AverageTimePerFrame(const AviStreamHeader& h) {
  if (h.dwRate == 0) return 0;
  return static_cast<LONGLONG>(static_cast<ULONGLONG>(h.dwScale) * 10000000ULL / h.dwRate);
}

// Wrapping arithmetic, as the stored field has 32 bits anyway.
DWORD BitRate(const AviStreamRecord& record, LONGLONG averageTimePerFrame) {
  const std::size_t count = record.EntryCount();
  if (count == 0 || averageTimePerFrame <= 0) return 0;
  ULONGLONG bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += record.index[i].size;
  const auto bitsPerEntry = static_cast<LONGLONG>(bytes * 8) / static_cast<LONGLONG>(count);
  return static_cast<DWORD>(static_cast<LONGLONG>(static_cast<ULONGLONG>(bitsPerEntry) * 10000000ULL) /
                            averageTimePerFrame);
}

HRESULT FillVideo(const AviStreamRecord& record, AM_MEDIA_TYPE* type, ULONG* sampleSize) {
  const BITMAPINFOHEADER bitmap = record.VideoFormat();
  type->majortype = MEDIATYPE_Video;
  if (bitmap.biCompression == BI_RGB || bitmap.biCompression == BI_BITFIELDS) {
    type->subtype = UncompressedSubtype(bitmap.biBitCount);
  } else {
    MakeFourCCGuid(&type->subtype, bitmap.biCompression);
  }
  type->formattype = FORMAT_VideoInfo;
  const ULONG size = kVideoHeaderBeforeBitmap + static_cast<ULONG>(record.format.size());
  BYTE* block = MediaTypeAllocFormat(type, size);
  if (block == nullptr) return E_OUTOFMEMORY;
  std::memset(block, 0, size);
  if (!record.format.empty()) std::memcpy(block + kVideoHeaderBeforeBitmap, record.format.data(), record.format.size());
  VIDEOINFOHEADER info;
  std::memcpy(&info, block, sizeof(info));
  info.AvgTimePerFrame = AverageTimePerFrame(record.header);
  info.dwBitRate = BitRate(record, info.AvgTimePerFrame);
  std::memcpy(block, &info, kVideoHeaderBeforeBitmap);
  const ULONG area = static_cast<ULONG>(bitmap.biWidth) * static_cast<ULONG>(bitmap.biHeight) * 4u;
  *sampleSize = SampleSize(record, area);
  return S_OK;
}

HRESULT FillAudio(const AviStreamRecord& record, AM_MEDIA_TYPE* type, ULONG* sampleSize) {
  WAVEFORMATEX wave = record.AudioFormat();
  type->majortype = MEDIATYPE_Audio;
  MakeFourCCGuid(&type->subtype, wave.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? WAVE_FORMAT_PCM : wave.wFormatTag);
  type->formattype = FORMAT_WaveFormatEx;
  const ULONG size = static_cast<ULONG>(std::max(record.format.size(), sizeof(WAVEFORMATEX)));
  BYTE* block = MediaTypeAllocFormat(type, size);
  if (block == nullptr) return E_OUTOFMEMORY;
  std::memset(block, 0, size);
  if (!record.format.empty()) std::memcpy(block, record.format.data(), record.format.size());
  if (wave.wFormatTag == WAVE_FORMAT_PCM) {
    // Writers get the alignment of PCM wrong often enough to recompute it.
    wave.nBlockAlign = static_cast<WORD>(wave.wBitsPerSample * wave.nChannels / 8);
    std::memcpy(block + offsetof(WAVEFORMATEX, nBlockAlign), &wave.nBlockAlign, sizeof(wave.nBlockAlign));
  }
  *sampleSize = SampleSize(record, static_cast<ULONG>(wave.nChannels) * wave.nSamplesPerSec * 4u);
  return S_OK;
}

}  // namespace

HRESULT FillAviMediaType(const AviStreamRecord& record, AM_MEDIA_TYPE* type) {
  ULONG sampleSize = 0;
  HRESULT filled = S_OK;
  if (record.Is(kAviVideo)) {
    filled = FillVideo(record, type, &sampleSize);
  } else if (record.Is(kAviAudio)) {
    filled = FillAudio(record, type, &sampleSize);
  } else if (record.Is(kAviMidi) || record.Is(kAviText)) {
    type->majortype = record.Is(kAviMidi) ? MEDIATYPE_Midi : MEDIATYPE_Text;
    type->subtype = GUID_NULL;
    type->formattype = FORMAT_None;
    sampleSize = SampleSize(record, kOtherStreamSampleSize);
  } else {
    return S_OK;
  }
  if (FAILED(filled)) return filled;
  if (sampleSize != 0) {
    type->lSampleSize = sampleSize;
    type->bFixedSizeSamples = TRUE;
  } else {
    type->bFixedSizeSamples = FALSE;
  }
  return S_OK;
}
