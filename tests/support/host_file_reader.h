// A host file reader over stdio that counts its reads, references and
// QueryInterface calls, to show that the library reads through the host's
// reader and asks it for nothing else.
#pragma once

#include <atomic>
#include <cstdio>

#include "engine/morvavid.h"
#include "platform/com.h"

class HostFileReader final : public IMorvaVideoFileReader {
 public:
  ~HostFileReader();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override {
    ++queries_;
    return E_NOTIMPL;
  }
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;

  LONG References() const { return references_.load(); }
  long Reads() const { return reads_.load(); }
  long Queries() const { return queries_.load(); }

 private:
  std::atomic<LONG> references_{0};
  std::atomic<long> reads_{0};
  std::atomic<long> queries_{0};
  std::FILE* file_ = nullptr;
};
