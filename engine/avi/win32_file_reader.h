// The built-in readers over a Win32 file handle. The player's default reader
// and the parser's fallback behave identically; they are two classes only so
// that each creator makes its own. Both offer the split read and refuse
// every QueryInterface.
#pragma once

#include "engine/avi/split_file_reader.h"
#include "engine/base/plain_ref_counted.h"

class CWin32FileReader : public PlainRefCounted<IMorvaSplitFileReader> {
 public:
  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;
  int STDMETHODCALLTYPE ReadSplit(void* first, int firstBytes, void* second, int secondBytes) override;

  ~CWin32FileReader() override;

 private:
  HANDLE file_ = nullptr;
};

class CMorvaVideoFileReader final : public CWin32FileReader {};

class CMorvaParserAviReader final : public CWin32FileReader {};
