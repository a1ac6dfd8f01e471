// The built-in readers over a Win32 file handle. The player's default reader
// and the parser's fallback behave identically; they are two classes only so
// that each creator makes its own.
#pragma once

#include "engine/base/plain_ref_counted.h"
#include "engine/morvavid.h"

class CWin32FileReader : public PlainRefCounted<IMorvaVideoFileReader> {
 public:
  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;

  ~CWin32FileReader() override;

 private:
  HANDLE file_ = nullptr;
};

class CMorvaVideoFileReader final : public CWin32FileReader {};

class CMorvaParserAviReader final : public CWin32FileReader {};
