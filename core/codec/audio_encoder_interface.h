// The interface of the MP3 encoder component and the settings record its
// Init reads.
#pragma once

#include "core/table/core_component_table.h"

struct Mp3EncoderSettings {
  int sampleFormat;  // CORE_SAMPLEFMT_S16 only
  int channels;
  int sampleRate;  // Hz
  int bitRate;     // bits per second, used in whole kilobits
  int stereoMode;  // 0-3; other values count as 1
  int layer;
  int flag;    // 0 or 1
  int option;
};
static_assert(sizeof(Mp3EncoderSettings) == 8 * 4);

struct IAudioEncoder_MP3 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(const Mp3EncoderSettings* settings) = 0;
  // *inBytes: PCM bytes offered on entry, taken on return. *outBytes: the
  // capacity of `out` on entry, the bytes written on return. S_FALSE while
  // a frame is still short of input.
  virtual HRESULT STDMETHODCALLTYPE Encode(const BYTE* pcm, int* inBytes, BYTE* out, int* outBytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IAudioEncoder_MP3() = default;
};
