// The interfaces of the three decoder components.
#pragma once

#include "core/codec/decoder_records.h"
#include "core/table/core_component_table.h"

struct IVideoDecoder_MPEG2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(const FrameSize* size) = 0;
  // S_OK with a picture, S_FALSE while more input is needed, or E_FAIL.
  // Without data (null, 0): one picture still held back, or S_FALSE.
  virtual HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int size, VideoFrameDesc* frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // By how many packets the picture a Decode hands out trails the packet
  // that holds it, for packets of one whole picture each: the picture
  // handed out for packet n belongs to the place of packet n - delay, in
  // display order. Draining with calls without data hands out the last.
  virtual int STDMETHODCALLTYPE PictureDelay() = 0;
  // Drops every picture held back or waiting without decoding any; the
  // next packet starts a fresh decode. S_OK, or E_FAIL before Init.
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;

 protected:
  ~IVideoDecoder_MPEG2() = default;
};

struct IVideoDecoder_VP80 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(const FrameSize* size) = 0;
  // S_OK (a picture, or a frame that shows none, leaving `frame` as it was)
  // or E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int size, VideoFrameDesc* frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IVideoDecoder_VP80() = default;
};

struct IAudioDecoder_MPEGA : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(const AudioStreamInfo* info) = 0;
  // `data` may be null to drain what is held. `outBytes` holds the output
  // capacity on entry and the bytes written on return. S_OK for one frame,
  // S_FALSE when more input is needed, or E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int length, BYTE* out, int* outBytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IAudioDecoder_MPEGA() = default;
};
