// Presents an enciphered file as the plain one: every byte read through it
// is deciphered with the key byte of its file position; everything else is
// the inner reader's.
#pragma once

#include "engine/base/plain_ref_counted.h"
#include "engine/morvavid.h"

class CAvxFileReader final : public PlainRefCounted<IMorvaVideoFileReader> {
 public:
  // Takes a reference to `inner`, which must not be null.
  explicit CAvxFileReader(IMorvaVideoFileReader* inner);
  ~CAvxFileReader() override;

  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;

  // Deciphers the first 12 bytes of a file in place and tells whether they
  // then form a RIFF "AVI " header. "AVIX" does not count here.
  static BOOL IsEncipheredHeader(BYTE header[12]);

  // Combines `bytes` bytes that start at file position `position` with the
  // key; applying it twice restores the input.
  static void ApplyKey(BYTE* data, LONGLONG position, int bytes);

 private:
  IMorvaVideoFileReader* inner_;
};
