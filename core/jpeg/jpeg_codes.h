// Status, mode, colour and sampling codes of the JPEG coder.
#pragma once

inline constexpr int JPEG_ERR_UNSUPPORTED = -1;  // no conversion or no scan plan for this input
inline constexpr int JPEG_ERR_INTERNAL = -2;     // a primitive failed
inline constexpr int JPEG_ERR_PARAMS = -3;       // a mode or table class the coder does not know
inline constexpr int JPEG_ERR_BUFFER = -4;       // the writer's position lies beyond its buffer
inline constexpr int JPEG_ERR_WRITE = -5;        // the output stream took fewer bytes than given
inline constexpr int JPEG_ERR_NOMEM = -6;        // an allocation failed or asked for nothing

inline constexpr int JPEG_MODE_BASELINE = 1;
inline constexpr int JPEG_MODE_EXTENDED = 2;
inline constexpr int JPEG_MODE_PROGRESSIVE = 3;
inline constexpr int JPEG_MODE_LOSSLESS = 4;

inline constexpr int JPEG_COLOR_UNKNOWN = 0;
inline constexpr int JPEG_COLOR_GRAY = 1;
inline constexpr int JPEG_COLOR_RGB = 2;
inline constexpr int JPEG_COLOR_BGR = 3;
inline constexpr int JPEG_COLOR_YCBCR = 4;
inline constexpr int JPEG_COLOR_CMYK = 5;
inline constexpr int JPEG_COLOR_YCCK = 6;
inline constexpr int JPEG_COLOR_RGBX = 8;  // sources only: R, G, B and one ignored byte

inline constexpr int JPEG_SAMPLING_444 = 0;
inline constexpr int JPEG_SAMPLING_422 = 1;
inline constexpr int JPEG_SAMPLING_420 = 3;
inline constexpr int JPEG_SAMPLING_OTHER = 4;
