// The JPEG encoder component: a thin shell that sets its coder up for the
// source layout and runs it in baseline mode.
#pragma once

#include "core/jpeg/jpeg_coder.h"
#include "core/jpeg/jpeg_encoder_interface.h"
#include "engine/base/x_unknown.h"

class CJpegEncoder final : public IJpegEncoder, public CJpegCoder, public XUnknown {
 public:
  CJpegEncoder() = default;
  ~CJpegEncoder() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return Owner()->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Owner()->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Owner()->Release(); }
  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

  HRESULT STDMETHODCALLTYPE Init(int format, int width, int height) override;
  HRESULT STDMETHODCALLTYPE Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int quality) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  int format_ = CORE_PIXFMT_NONE;
  int width_ = 0;
  int height_ = 0;
};

// The component table's JPEG entry: a new encoder with a count of 0, or null
// for any version but CORE_COMPONENT_VERSION.
void* CreateJpegEncoder(DWORD version);
