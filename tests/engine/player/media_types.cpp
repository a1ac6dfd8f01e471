#include "media_types.h"

AM_MEDIA_TYPE VideoType(DWORD fourcc, int width, int height, const GUID& subtype) {
  AM_MEDIA_TYPE type = MediaTypeEmpty();
  type.majortype = MEDIATYPE_Video;
  type.subtype = subtype;
  if (subtype == GUID_NULL) MakeFourCCGuid(&type.subtype, fourcc);
  type.formattype = FORMAT_VideoInfo;
  VIDEOINFOHEADER header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = height;
  header.bmiHeader.biCompression = fourcc;
  MediaTypeSetFormat(&type, sizeof header, &header);
  return type;
}

AM_MEDIA_TYPE AudioType(WORD tag, int channels, int rate) {
  AM_MEDIA_TYPE type = MediaTypeEmpty();
  type.majortype = MEDIATYPE_Audio;
  MakeFourCCGuid(&type.subtype, tag);
  type.formattype = FORMAT_WaveFormatEx;
  WAVEFORMATEX format{};
  format.wFormatTag = tag;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  MediaTypeSetFormat(&type, sizeof format, &format);
  return type;
}
