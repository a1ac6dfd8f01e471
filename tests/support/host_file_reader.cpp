#include "host_file_reader.h"

#include "platform/wide_string.h"

HostFileReader::~HostFileReader() { Close(); }

ULONG HostFileReader::AddRef() { return static_cast<ULONG>(++references_); }

// Tests own the object; the count only shows who holds it.
ULONG HostFileReader::Release() { return static_cast<ULONG>(--references_); }

HRESULT HostFileReader::Open(const WCHAR* path) {
  Close();
  file_ = std::fopen(WideToUtf8(path).c_str(), "rb");
  return file_ != nullptr ? S_OK : E_FAIL;
}

void HostFileReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int HostFileReader::Read(void* buffer, int bytes) {
  if (file_ == nullptr || bytes <= 0) return 0;
  ++reads_;
  return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(bytes), file_));
}

LONGLONG HostFileReader::SetPosition(LONGLONG offset) {
  if (file_ == nullptr || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return -1;
  return offset;
}

LONGLONG HostFileReader::GetPosition() { return file_ != nullptr ? std::ftell(file_) : -1; }

LONGLONG HostFileReader::GetSize() {
  if (file_ == nullptr) return -1;
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}
