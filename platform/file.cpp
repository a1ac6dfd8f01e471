#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>
#include <string>

#include "platform/kernel_object.h"
#include "platform/sync.h"
#include "platform/try_grow.h"
#include "platform/wide_string.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

class FileObject final : public KernelObject {
 public:
  explicit FileObject(int descriptor) : descriptor(descriptor) {}
  ~FileObject() override { close(descriptor); }
  DWORD Wait(DWORD) override { return WAIT_FAILED; }

  const int descriptor;
};

FileObject* AsFile(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return dynamic_cast<FileObject*>(AsKernelObject(handle));
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EINVAL:
      return ERROR_NEGATIVE_SEEK;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Drops the pieces that `filled` bytes complete and moves into the one they
// end in; empty pieces count as complete.
void SkipFilled(iovec*& pieces, int& count, std::size_t filled) {
  while (count > 0 && filled >= pieces->iov_len) {
    filled -= pieces->iov_len;
    ++pieces;
    --count;
  }
  if (count == 0) return;
  pieces->iov_base = static_cast<char*>(pieces->iov_base) + filled;
  pieces->iov_len -= filled;
}

// Fills the pieces in order until they are full or the file ends.
BOOL ReadPieces(HANDLE handle, iovec* pieces, int count, DWORD* bytesRead) {
  FileObject* file = AsFile(handle);
  if (file == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  DWORD total = 0;
  SkipFilled(pieces, count, 0);
  while (count > 0) {
    // A lone piece takes the plain read, which costs the kernel less.
    const ssize_t got = count == 1 ? read(file->descriptor, pieces->iov_base, pieces->iov_len)
                                   : readv(file->descriptor, pieces, count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailWith(ErrorFromErrno(errno));
    if (got == 0) break;
    total += static_cast<DWORD>(got);
    SkipFilled(pieces, count, static_cast<std::size_t>(got));
  }
  if (bytesRead != nullptr) *bytesRead = total;
  return TRUE;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD /*share*/, void* security, DWORD disposition, DWORD /*flags*/,
                   HANDLE templateFile) {
  if (path == nullptr || access != GENERIC_READ || security != nullptr || disposition != OPEN_EXISTING ||
      templateFile != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string utf8Path;
  if (!TryGrow([&] { utf8Path = WideToUtf8(path); })) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const int descriptor = open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto* file = new (std::nothrow) FileObject(descriptor);
  if (file == nullptr) {
    close(descriptor);
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<KernelObject*>(file);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD bytes, DWORD* bytesRead, void* overlapped) {
  if (bytesRead != nullptr) *bytesRead = 0;
  if (overlapped != nullptr) return FailWith(ERROR_INVALID_HANDLE);
  iovec piece{buffer, bytes};
  return ReadPieces(handle, &piece, 1, bytesRead);
}

BOOL ReadFileSplit(HANDLE handle, void* first, DWORD firstBytes, void* second, DWORD secondBytes, DWORD* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  if (secondBytes > std::numeric_limits<DWORD>::max() - firstBytes) return FailWith(ERROR_INVALID_PARAMETER);
  iovec pieces[2] = {{first, firstBytes}, {second, secondBytes}};
  return ReadPieces(handle, pieces, 2, bytesRead);
}

DWORD SetFilePointer(HANDLE handle, LONG distanceLow, LONG* distanceHigh, DWORD method) {
  FileObject* file = AsFile(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // The readers seek only from the start or from where they are.
  if (method != FILE_BEGIN && method != FILE_CURRENT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high half the distance is the 32-bit signed low half alone.
  const LONGLONG distance = distanceHigh != nullptr
                                ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                        static_cast<DWORD>(distanceLow))
                                : static_cast<LONGLONG>(distanceLow);
  const int whence = method == FILE_BEGIN ? SEEK_SET : SEEK_CUR;
  const off_t position = lseek(file->descriptor, static_cast<off_t>(distance), whence);
  if (position < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(ERROR_SUCCESS);
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
  return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  FileObject* file = AsFile(handle);
  struct stat status;
  if (file == nullptr || fstat(file->descriptor, &status) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  SetLastError(ERROR_SUCCESS);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(status.st_size) >> 32);
  return static_cast<DWORD>(status.st_size);
}
