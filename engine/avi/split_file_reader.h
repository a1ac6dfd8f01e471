// A read that fills two buffers in one call, offered by the library's own
// readers: a chunk's header lands in a small record and its payload straight
// in the packet's block, with no copy between them. Host readers are not
// expected to offer it; whoever uses it asks with QueryInterface and reads
// through Read when it is refused.
#pragma once

#include "engine/morvavid.h"
#include "platform/com.h"

inline constexpr IID IID_IMorvaSplitFileReader = {
    0x90C8800E, 0xBCF7, 0x49FF, {0x88, 0x0D, 0xF4, 0x90, 0xBC, 0x5C, 0x87, 0xAE}};

struct IMorvaSplitFileReader : IMorvaVideoFileReader {
  // Reads as Read(firstBytes + secondBytes) would, but the first
  // `firstBytes` bytes go to `first` and the rest to `second`. Returns the
  // count read in all, 0 on failure or when the sizes are negative or their
  // sum exceeds INT_MAX.
  virtual int STDMETHODCALLTYPE ReadSplit(void* first, int firstBytes, void* second, int secondBytes) = 0;

 protected:
  ~IMorvaSplitFileReader() = default;
};

// The QueryInterface answer of a reader that offers the split read: `self`
// with a reference added for its identifier, E_NOTIMPL (out untouched) for
// every other one.
HRESULT AnswerSplitFileReader(IMorvaSplitFileReader* self, REFIID iid, void** out);

// `reader`'s split read with a reference added, or null when `reader` is
// null or does not offer one.
IMorvaSplitFileReader* QuerySplitFileReader(IMorvaVideoFileReader* reader);
