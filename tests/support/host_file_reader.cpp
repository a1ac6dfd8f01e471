#include "host_file_reader.h"

#include "platform/wide_string.h"

HostFileReader::~HostFileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

ULONG HostFileReader::AddRef() { return static_cast<ULONG>(++references_); }

// Tests own the object; the count only shows who holds it.
ULONG HostFileReader::Release() { return static_cast<ULONG>(--references_); }

void HostFileReader::RecordThread() {
  std::lock_guard guard(threadsLock_);
  threads_.push_back(std::this_thread::get_id());
}

std::vector<std::thread::id> HostFileReader::CallThreads() {
  std::lock_guard guard(threadsLock_);
  return threads_;
}

void HostFileReader::FailRead(long n, bool forGood) {
  failForGood_ = forGood;
  failedRead_ = n;
}

HRESULT HostFileReader::Open(const WCHAR* path) {
  RecordThread();
  Close();
  file_ = std::fopen(WideToUtf8(path).c_str(), "rb");
  open_ = file_ != nullptr;
  return file_ != nullptr ? S_OK : E_FAIL;
}

void HostFileReader::Close() {
  RecordThread();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}

int HostFileReader::Read(void* buffer, int bytes) {
  RecordThread();
  if (file_ == nullptr || bytes <= 0) return 0;
  const long read = ++reads_;
  const long failed = failedRead_.load();
  if (failed > 0 && (read == failed || (failForGood_ && read > failed))) {
    ++failedReads_;
    return 0;
  }
  return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(bytes), file_));
}

LONGLONG HostFileReader::SetPosition(LONGLONG offset) {
  RecordThread();
  if (file_ == nullptr || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return -1;
  return offset;
}

LONGLONG HostFileReader::GetPosition() {
  RecordThread();
  return file_ != nullptr ? std::ftell(file_) : -1;
}

LONGLONG HostFileReader::GetSize() {
  RecordThread();
  if (file_ == nullptr) return -1;
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}
