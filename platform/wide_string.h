// UTF-16 strings, the engine's path currency.
#pragma once

#include <string>

#include "platform/win_types.h"

// Characters before the terminating null; 0 for null. A length beyond
// INT_MAX reads as INT_MAX.
int lstrlenW(LPCWSTR text);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(const WCHAR* text);
std::u16string Utf8ToWide(const std::string& text);
