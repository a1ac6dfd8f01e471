// Status values of the kit's codec objects: 0 for success, negative for
// failure. "More input needed" is not a fault: the caller feeds more data.
#pragma once

inline constexpr int KIT_OK = 0;
inline constexpr int KIT_ERR_FAILED = -999;
inline constexpr int KIT_ERR_INVALID_PARAMS = -998;
inline constexpr int KIT_ERR_NOT_INITIALIZED = -997;
inline constexpr int KIT_ERR_NOT_ENOUGH_DATA = -996;  // more input needed
inline constexpr int KIT_ERR_NOT_ENOUGH_BUFFER = -995;
inline constexpr int KIT_ERR_ALLOC = -994;
inline constexpr int KIT_ERR_UNSUPPORTED = -993;
