// Presents an enciphered file as the plain one: every byte read through it
// is deciphered with the key byte of its file position; everything else is
// the inner reader's. It offers the split read when its inner reader does.
#pragma once

#include "engine/avi/split_file_reader.h"
#include "engine/base/plain_ref_counted.h"

class CAvxFileReader final : public PlainRefCounted<IMorvaSplitFileReader> {
 public:
  // Takes a reference to `inner`, which must not be null; `innerSplit` is
  // the same reader's split read when it has one.
  CAvxFileReader(IMorvaVideoFileReader* inner, IMorvaSplitFileReader* innerSplit);
  ~CAvxFileReader() override;

  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;
  // Only while the inner reader offers it; fails with 0 otherwise.
  int STDMETHODCALLTYPE ReadSplit(void* first, int firstBytes, void* second, int secondBytes) override;

  // Deciphers the first 12 bytes of a file in place and tells whether they
  // then form a RIFF "AVI " header. "AVIX" does not count here.
  static BOOL IsEncipheredHeader(BYTE header[12]);

  // Combines `bytes` bytes that start at file position `position` with the
  // key; applying it twice restores the input.
  static void ApplyKey(BYTE* data, LONGLONG position, int bytes);

 private:
  IMorvaVideoFileReader* inner_;
  // The inner reader's split read (no reference of its own), null when it
  // has none.
  IMorvaSplitFileReader* innerSplit_;
};
