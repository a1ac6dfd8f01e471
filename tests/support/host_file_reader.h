// A host file reader over stdio that counts its reads and references, to
// show that the library reads through the host's reader.
#pragma once

#include <cstdio>

#include "engine/morvavid.h"
#include "platform/com.h"

class HostFileReader final : public IMorvaVideoFileReader {
 public:
  ~HostFileReader();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;

  LONG References() const { return __atomic_load_n(&references_, __ATOMIC_SEQ_CST); }
  long Reads() const { return __atomic_load_n(&reads_, __ATOMIC_SEQ_CST); }

 private:
  LONG volatile references_ = 0;
  long reads_ = 0;
  std::FILE* file_ = nullptr;
};
