// CColorConverter: one picture at a time between CORE_PIXFMT_YUV420P and one
// of the other pixel formats, the YUV ones through the converter's own
// routines and the RGB ones through the kit's colour-space conversions.
#pragma once

#include "core/table/core_component.h"
#include "core/video/color_converter_interface.h"

class CColorConverter final : public CoreComponent<IColorConverter, IID_IColorConverter> {
 public:

  HRESULT STDMETHODCALLTYPE Init(int srcFormat, int width, int height, int dstFormat) override;
  HRESULT STDMETHODCALLTYPE Convert(BYTE** srcPlanes, int* srcPitches, BYTE** dstPlanes, int* dstPitches) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  using Direction = void (CColorConverter::*)(BYTE** srcPlanes, const int* srcPitches, BYTE** dstPlanes,
                                              const int* dstPitches) const;
  // The planes of a picture of odd size are laid out as decoders lay them
  // out: their chroma planes hold (width + 1)/2 x (height + 1)/2 samples,
  // the last column and row having their own. Into planes every one of them
  // is written; out of them into RGB every one is read.
  void ConvertToYuv420(BYTE** srcPlanes, const int* srcPitches, BYTE** dstPlanes, const int* dstPitches) const;
  void ConvertFromYuv420(BYTE** srcPlanes, const int* srcPitches, BYTE** dstPlanes, const int* dstPitches) const;

  int width_ = 0;
  int height_ = 0;
  int srcFormat_ = 0;
  int dstFormat_ = 0;
  Direction direction_ = nullptr;
};

// The component-table factory: null for any version but CORE_COMPONENT_VERSION
// or when memory runs out; refills the routine table on every call.
void* CreateColorConverter(DWORD version);
