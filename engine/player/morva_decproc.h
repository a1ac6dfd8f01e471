// A decoder wrapper: one stream's packets in, whole YV12 pictures or runs
// of 16-bit PCM out, each in a new 32-byte-aligned block.
#pragma once

#include "platform/media_records.h"

inline constexpr IID IID_IMorvaDecproc = {0x7E73ED51, 0x08A3, 0x431E, {0xB7, 0x78, 0xB0, 0x1C, 0x07, 0x2D, 0xD6, 0x83}};

struct IMorvaDecproc : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // The bytes in the block now in `out`, or 0. The caller frees (with
  // _aligned_free) any block it receives with a result below 1. A wrapper
  // whose PictureDelay is above 0 also takes a call without data (data
  // null, *size 0): it hands out a picture its decoder still holds back.
  virtual int STDMETHODCALLTYPE Decode(const BYTE* data, int* size, BYTE** out) = 0;
  // A packet whose output will not be shown (it ends before the seek
  // point): the decoder's state moves on as Decode would move it, but no
  // block is made, and a picture no other picture refers to may be left
  // undecoded.
  virtual void STDMETHODCALLTYPE DecodeUnshown(const BYTE* data, int size) = 0;
  // By how many packets the picture that Decode hands out trails the packet
  // that holds it, once the media types are set: 0, or 1 for the MPEG-1
  // decoder, which holds each reference picture until the next one comes,
  // so that the picture handed out for packet n is the one displayed in
  // packet n - 1's place (also with B pictures).
  virtual int STDMETHODCALLTYPE PictureDelay() = 0;
  // Drops every picture the decoder holds back, undecoded (a seek): nothing
  // it hands out after this was decoded against a picture from before.
  virtual void STDMETHODCALLTYPE Flush() = 0;

 protected:
  ~IMorvaDecproc() = default;
};
