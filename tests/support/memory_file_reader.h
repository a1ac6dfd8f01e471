// A file reader over bytes in memory, for tests and the fuzz target. It
// behaves like the built-in readers: positions past the end are allowed and
// read nothing.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/plain_ref_counted.h"
#include "engine/morvavid.h"

class MemoryFileReader final : public PlainRefCounted<IMorvaVideoFileReader> {
 public:
  explicit MemoryFileReader(std::string bytes) : bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE Open(const WCHAR*) override {
    ++opens;
    open_ = openResult >= 0;
    position_ = 0;
    return openResult;
  }
  void STDMETHODCALLTYPE Close() override {
    ++closes;
    open_ = false;
  }
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override {
    reads.push_back({position_, bytes});
    if (!open_ || bytes <= 0 || position_ >= static_cast<long long>(bytes_.size())) return 0;
    const long long left = static_cast<long long>(bytes_.size()) - position_;
    const int got = static_cast<int>(std::min<long long>(bytes, left));
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(got));
    position_ += got;
    return got;
  }
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override {
    ++positionSets;
    if (offset < 0) return -1;
    position_ = offset;
    return offset;
  }
  LONGLONG STDMETHODCALLTYPE GetPosition() override { return position_; }
  LONGLONG STDMETHODCALLTYPE GetSize() override { return static_cast<LONGLONG>(bytes_.size()); }

  // Every Read asked for, from where.
  struct ReadCall {
    LONGLONG position;
    int bytes;
  };

  HRESULT openResult = S_OK;
  int opens = 0;
  int closes = 0;
  std::vector<ReadCall> reads;
  int positionSets = 0;

 private:
  std::string bytes_;
  LONGLONG position_ = 0;
  bool open_ = false;
};
