// The interfaces of the two video encoder components and the settings
// records their Init reads.
#pragma once

#include "core/table/core_component_table.h"

struct Mpeg1EncoderSettings {
  int frameRateNumerator;
  int frameRateDenominator;
  int rateMode;  // 0 fixed quantiser, 1 bit rate
  int bitRate;   // bits per second; at least 1 in bit-rate mode
  int quantiser;  // fixed-quantiser mode; clamped to 2-31
  int gopSize;    // pictures per group, skipped ones included
};
static_assert(sizeof(Mpeg1EncoderSettings) == 6 * 4);

struct IVideoEncoder_MPEG1 : IUnknown {
  // Only CORE_PIXFMT_YUV420P: E_INVALIDARG otherwise; E_FAIL for settings
  // the encoder refuses and for a size whose output buffer cannot hold a
  // first picture.
  virtual HRESULT STDMETHODCALLTYPE Init(int format, int width, int height, const Mpeg1EncoderSettings* settings) = 0;
  // `out` holds width x height x 3 bytes. Null planes write a skipped
  // P-picture that repeats the one before, so that every call is one
  // picture of the stream; skips before the first coded picture give S_OK
  // and *outSize 0 and are written behind that picture. *outSize is -1 on
  // failure; *pictureType is 1, 2 or 3 for a coded picture.
  virtual HRESULT STDMETHODCALLTYPE Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int* pictureType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IVideoEncoder_MPEG1() = default;
};

struct Mpeg4EncoderSettings {
  float frameRate;
  int rateControl;  // below 1 fixed quantiser; 1 and 2 rate control
  int bitRate;      // bits per second, with rate control
  int quantiser;    // 1-31, fixed-quantiser mode
  int intraPeriod;  // pictures from one I picture to the next
  int searchWidth;  // motion search of P pictures, pixels
  int searchHeight;
  int threads;
};
static_assert(sizeof(Mpeg4EncoderSettings) == 8 * 4);

struct IVideoEncoder_MPEG4 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(int format, int width, int height, const Mpeg4EncoderSettings* settings) = 0;
  // `out` holds width x height x 3 bytes. On failure (E_FAIL) *outSize and
  // *frameType are left alone.
  virtual HRESULT STDMETHODCALLTYPE Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int* frameType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IVideoEncoder_MPEG4() = default;
};
