// The file calls the readers make. Paths are UTF-16 and are converted to
// UTF-8 for the file system.
#pragma once

#include "platform/win_types.h"

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;

inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;

// Only read access to existing files is supported; anything else fails
// with ERROR_INVALID_PARAMETER.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytesRead, void* overlapped);
// Not a Win32 call: reads as ReadFile would read `firstBytes + secondBytes`
// bytes into one buffer, but puts the first `firstBytes` in `first` and the
// rest in `second`, so that a chunk's header and payload arrive apart in
// one call (readv). Win32 has no buffered equivalent (ReadFileScatter wants
// unbuffered, page-sized pieces); a Windows build would make it two
// ReadFile calls. A total above the DWORD range fails with
// ERROR_INVALID_PARAMETER.
BOOL ReadFileSplit(HANDLE file, void* first, DWORD firstBytes, void* second, DWORD secondBytes, DWORD* bytesRead);
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);

DWORD GetLastError();
void SetLastError(DWORD error);
