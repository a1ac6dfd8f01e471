// UTF-16 strings, the engine's path currency.
#pragma once

#include <string>

#include "platform/win_types.h"

std::size_t WideLength(const WCHAR* text);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(const WCHAR* text);
std::u16string Utf8ToWide(const std::string& text);
