// The JPEG encoder component's interface: one still picture per call into a
// complete baseline JFIF stream in the caller's memory.
#pragma once

#include "core/table/core_component_table.h"

struct IJpegEncoder : IUnknown {
  // CORE_PIXFMT_YUV420P (coded 4:2:0) or CORE_PIXFMT_RGB24 (B, G, R bytes,
  // coded 4:4:4); anything else is E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE Init(int format, int width, int height) = 0;
  // planes/pitches: Y, U, V for YUV420P, the one pixel plane for RGB24.
  // *outSize holds the capacity of `out` on entry and the stream's length
  // on success; a stream that does not fit is E_FAIL. S_OK without writing
  // anything before a successful Init.
  virtual HRESULT STDMETHODCALLTYPE Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int quality) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IJpegEncoder() = default;
};
