// The User32 window-class and window calls of a hidden, message-less
// window: enough for a device that wants a window to belong to.
#pragma once

#include "platform/win_types.h"

struct HWND__;
using HWND = HWND__*;
using HMENU = void*;
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;
using ATOM = WORD;
using WPARAM = UINT_PTR;
using LPARAM = INT_PTR;
using LRESULT = INT_PTR;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// A class is known by its name and module instance; a null instance means
// the program's own module (GetModuleHandleW(NULL)). Registering a class
// that exists already fails with 0.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Fails while a window of the class still exists, or for an unknown class.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Windows here receive no messages; the class's procedure is kept, not
// called. Null when the class is not registered for `instance`.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
