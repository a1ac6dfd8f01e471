// The colour converter's interface: one picture at a time between the
// three-plane 4:2:0 format and one other pixel format, either way.
#pragma once

#include "core/table/core_component_table.h"

struct IColorConverter : IUnknown {
  // One side must be CORE_PIXFMT_YUV420P. A negative height flips the row
  // order of the other side. S_OK or E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE Init(int srcFormat, int width, int height, int dstFormat) = 0;
  // Pitches count pixels of the plane; each plane of the three-plane side
  // is read or written with its own. Between it and a one-buffer YUV
  // format a chroma pitch of 0 stands for half of pitch 0 on a destination
  // and for pitch 1 as the source's pitch 2. A three-plane picture of odd
  // size has (width + 1)/2 x (|height| + 1)/2 chroma samples, and the
  // converter stays inside planes of that size. E_FAIL before a successful
  // Init.
  virtual HRESULT STDMETHODCALLTYPE Convert(BYTE** srcPlanes, int* srcPitches, BYTE** dstPlanes, int* dstPitches) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IColorConverter() = default;
};
