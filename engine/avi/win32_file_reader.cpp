#include "engine/avi/win32_file_reader.h"

#include <climits>

#include "platform/file.h"
#include "platform/sync.h"

namespace {

LONGLONG JoinHalves(DWORD low, LONG high) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low);
}

}  // namespace

CWin32FileReader::~CWin32FileReader() { Close(); }

HRESULT CWin32FileReader::Open(const WCHAR* path) {
  Close();
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return E_FAIL;
  file_ = file;
  return S_OK;
}

void CWin32FileReader::Close() {
  if (file_ == nullptr) return;
  CloseHandle(file_);
  file_ = nullptr;
}

int CWin32FileReader::Read(void* buffer, int bytes) {
  if (bytes <= 0) return 0;
  DWORD got = 0;
  if (!ReadFile(file_, buffer, static_cast<DWORD>(bytes), &got, nullptr)) return 0;
  return static_cast<int>(got);
}

int CWin32FileReader::ReadSplit(void* first, int firstBytes, void* second, int secondBytes) {
  if (firstBytes < 0 || secondBytes < 0 || firstBytes > INT_MAX - secondBytes) return 0;
  DWORD got = 0;
  if (!ReadFileSplit(file_, first, static_cast<DWORD>(firstBytes), second, static_cast<DWORD>(secondBytes), &got)) {
    return 0;
  }
  return static_cast<int>(got);
}

LONGLONG CWin32FileReader::SetPosition(LONGLONG offset) {
  LONG high = static_cast<LONG>(static_cast<ULONGLONG>(offset) >> 32);
  const DWORD low = SetFilePointer(file_, static_cast<LONG>(static_cast<DWORD>(offset)), &high, FILE_BEGIN);
  // The low half of a real position may equal the failure value.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return JoinHalves(low, high);
}

LONGLONG CWin32FileReader::GetPosition() {
  LONG high = 0;
  const DWORD low = SetFilePointer(file_, 0, &high, FILE_CURRENT);
  return JoinHalves(low, high);
}

LONGLONG CWin32FileReader::GetSize() {
  DWORD high = 0;
  const DWORD low = GetFileSize(file_, &high);
  return JoinHalves(low, static_cast<LONG>(high));
}
