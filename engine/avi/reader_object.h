// The reference counting shared by the library's own file readers: a plain
// interlocked count that starts at 0, no interface identifiers at all.
#pragma once

#include "engine/morvavid.h"

class CReaderObject : public IMorvaVideoFileReader {
 public:
  CReaderObject() = default;
  CReaderObject(const CReaderObject&) = delete;
  CReaderObject& operator=(const CReaderObject&) = delete;

  // Nothing asks a reader for an interface; the out pointer is left alone.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  virtual ~CReaderObject() = default;

 private:
  LONG volatile referenceCount_ = 0;
};
