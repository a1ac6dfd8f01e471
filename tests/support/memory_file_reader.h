// A file reader over bytes in memory, for tests and the fuzz target. It
// behaves like the built-in readers: positions past the end are allowed and
// read nothing. It refuses every QueryInterface; it offers the split read,
// which a test uses by handing it to the demultiplexer as the built-in
// readers are handed.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/avi/split_file_reader.h"
#include "engine/base/plain_ref_counted.h"

class MemoryFileReader final : public PlainRefCounted<IMorvaSplitFileReader> {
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
    reads.push_back({position_, bytes, 1});
    return Take(buffer, bytes);
  }
  int STDMETHODCALLTYPE ReadSplit(void* first, int firstBytes, void* second, int secondBytes) override {
    if (firstBytes < 0 || secondBytes < 0 || firstBytes > INT_MAX - secondBytes) return 0;
    reads.push_back({position_, firstBytes + secondBytes, 2});
    const int got = Take(first, firstBytes);
    return got < firstBytes ? got : got + Take(second, secondBytes);
  }
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override {
    ++positionSets;
    if (offset < 0) return -1;
    position_ = offset;
    return offset;
  }
  LONGLONG STDMETHODCALLTYPE GetPosition() override { return position_; }
  LONGLONG STDMETHODCALLTYPE GetSize() override { return static_cast<LONGLONG>(bytes_.size()); }

  // Every Read and ReadSplit asked for, from where.
  struct ReadCall {
    LONGLONG position;
    int bytes;
    int parts;  // 1 for Read, 2 for ReadSplit
  };

  HRESULT openResult = S_OK;
  int opens = 0;
  int closes = 0;
  std::vector<ReadCall> reads;
  int positionSets = 0;

 private:
  // Up to `bytes` bytes from the position on, as Read returns them.
  int Take(void* buffer, int bytes) {
    if (!open_ || bytes <= 0 || position_ >= static_cast<long long>(bytes_.size())) return 0;
    const long long left = static_cast<long long>(bytes_.size()) - position_;
    const int got = static_cast<int>(std::min<long long>(bytes, left));
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(got));
    position_ += got;
    return got;
  }

  std::string bytes_;
  LONGLONG position_ = 0;
  bool open_ = false;
};
