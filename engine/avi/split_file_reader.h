// A read that fills two buffers in one call, offered by the library's own
// readers: a chunk's header lands in a small record and its payload straight
// in the packet's block, with no copy between them. Nothing asks a reader
// for it: whoever makes one of the library's readers hands it on as such,
// and a host's reader is read through Read alone.
#pragma once

#include "engine/morvavid.h"
#include "platform/com.h"

struct IMorvaSplitFileReader : IMorvaVideoFileReader {
  // Reads as Read(firstBytes + secondBytes) would, but the first
  // `firstBytes` bytes go to `first` and the rest to `second`. Returns the
  // count read in all, 0 on failure or when the sizes are negative or their
  // sum exceeds INT_MAX.
  virtual int STDMETHODCALLTYPE ReadSplit(void* first, int firstBytes, void* second, int secondBytes) = 0;

 protected:
  ~IMorvaSplitFileReader() = default;
};
