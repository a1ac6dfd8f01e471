// CImageResizer: the component over the kit's image resizing.
#pragma once

#include "core/table/core_component.h"
#include "core/video/image_resizer_interface.h"
#include "kit/dsp/resize/resize.h"

class CImageResizer final : public CoreComponent<IImageResizer, IID_IImageResizer> {
 public:
  CImageResizer();
  ~CImageResizer() override;


  HRESULT STDMETHODCALLTYPE Init(int channels, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                                 int interpolation) override;
  HRESULT STDMETHODCALLTYPE Resize(const BYTE* src, int srcStep, BYTE* dst, int dstStep) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  HRESULT PrepareKitState();
  void FreeKitBuffers();

  int channels_ = 0;
  int srcWidth_ = 0;
  int srcHeight_ = 0;
  int dstWidth_ = 0;
  int dstHeight_ = 0;
  KitInterpolation interpolation_ = KitInterpolation::Nearest;
  void* specMemory_ = nullptr;
  void* initMemory_ = nullptr;
  void* workMemory_ = nullptr;
  KitResizeSpec* spec_ = nullptr;
};

// The factory of the component table: null for any version but
// CORE_COMPONENT_VERSION or when memory runs out.
void* CreateImageResizer(DWORD version);
