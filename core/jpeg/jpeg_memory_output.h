// The output stream Encode writes into: the caller's memory, contiguously
// from its first byte, never beyond its capacity.
#pragma once

#include "core/jpeg/jpeg_records.h"

class CJpegMemoryOutput final : public CJpegOutputStream {
 public:
  CJpegMemoryOutput(BYTE* target, int capacityBytes) : buffer(target), capacity(capacityBytes) {}

  int Seek(int) override { return 0; }
  int Close() override { return 0; }
  // Takes nothing (and reports 0 written) when the bytes would not fit.
  int Write(const void* data, int length, int* written) override;

  BYTE* buffer;
  int total = 0;
  int capacity;
};
