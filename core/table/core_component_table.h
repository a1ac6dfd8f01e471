// The table through which the engine reaches the media components, the
// version every factory checks, the components' interface identifiers and
// the pixel and sample formats that pass between components.
#pragma once

#include "platform/com.h"

inline constexpr DWORD CORE_COMPONENT_VERSION = 0x0106003C;

// A factory returns the new component's interface with a count of 0, or
// null for any version but CORE_COMPONENT_VERSION.
using CoreComponentFactory = void* (*)(DWORD version);

// Fifteen pointer-sized words in a fixed order.
struct CoreComponentTable {
  HMODULE module;  // always null: the factories are the library's own
  CoreComponentFactory CreateSampleConverter;
  CoreComponentFactory CreateAudioResampler;
  CoreComponentFactory CreateChannelMixer;
  CoreComponentFactory CreateColorConverter;
  CoreComponentFactory CreateImageResizer;
  CoreComponentFactory CreateOverlayMixer;
  CoreComponentFactory CreateJpegEncoder;
  CoreComponentFactory CreateVideoEncoder_MPEG4;
  CoreComponentFactory reserved;  // never set, never read
  CoreComponentFactory CreateAudioEncoder_MP3;
  CoreComponentFactory CreateVideoEncoder_MPEG1;
  CoreComponentFactory CreateAudioDecoder_MPEGA;
  CoreComponentFactory CreateVideoDecoder_MPEG2;
  CoreComponentFactory CreateVideoDecoder_VP80;
};
static_assert(sizeof(CoreComponentTable) == 15 * sizeof(void*));

// Calls `factory` with the served version and types its answer.
template <class Interface>
Interface* CreateCoreComponent(CoreComponentFactory factory) {
  return factory != nullptr ? static_cast<Interface*>(factory(CORE_COMPONENT_VERSION)) : nullptr;
}

inline constexpr IID IID_ISampleConverter = {0x2E3E1463, 0x7D62, 0x4A91, {0xA8, 0xDB, 0xFC, 0x68, 0x80, 0xBB, 0x77, 0x7C}};
inline constexpr IID IID_IAudioResampler = {0x001C9B80, 0xED3A, 0x44D3, {0xAC, 0x2C, 0xD5, 0xFF, 0x82, 0xE1, 0xC3, 0xCE}};
inline constexpr IID IID_IChannelMixer = {0x59D547E9, 0x66BF, 0x4D89, {0x97, 0x2E, 0xD5, 0xC1, 0xB7, 0x92, 0xAC, 0x36}};
inline constexpr IID IID_IColorConverter = {0xEF41367F, 0x625C, 0x406F, {0xB4, 0xD0, 0x51, 0xA3, 0xCF, 0x1C, 0xA2, 0x05}};
inline constexpr IID IID_IImageResizer = {0x04877FEC, 0x1966, 0x4373, {0x94, 0x51, 0x06, 0x3E, 0x03, 0xF0, 0xA1, 0x40}};
inline constexpr IID IID_IOverlayMixer = {0xBDFA28C2, 0x5026, 0x4603, {0x9D, 0x67, 0x9E, 0xDD, 0x52, 0xAD, 0x4E, 0x43}};
inline constexpr IID IID_IJpegEncoder = {0x3114A870, 0x700B, 0x418B, {0xBA, 0x6F, 0xA1, 0x5A, 0xB3, 0x98, 0xBF, 0xE1}};
inline constexpr IID IID_IVideoEncoder_MPEG4 = {
    0xD3C81AA2, 0x5860, 0x46C3, {0xAC, 0xEF, 0xF3, 0xAB, 0xD9, 0xC0, 0xC9, 0xB9}};
inline constexpr IID IID_IAudioEncoder_MP3 = {0xF57D4DC4, 0x82BB, 0x4E01, {0xA7, 0x3E, 0x12, 0x37, 0x3B, 0xEF, 0x6D, 0x4B}};
inline constexpr IID IID_IVideoEncoder_MPEG1 = {
    0xDA713756, 0xF21B, 0x4225, {0xB6, 0x10, 0x5D, 0x7F, 0x26, 0x71, 0xD7, 0x4A}};
inline constexpr IID IID_IAudioDecoder_MPEGA = {
    0xA4B610C1, 0x5C8D, 0x4B11, {0x86, 0xA0, 0x19, 0xB0, 0xDB, 0x39, 0x4F, 0x70}};
inline constexpr IID IID_IVideoDecoder_MPEG2 = {
    0xC6EC3283, 0x76D5, 0x4487, {0x84, 0x70, 0xC9, 0x35, 0x94, 0xDE, 0xEF, 0x32}};
inline constexpr IID IID_IVideoDecoder_VP80 = {
    0x31174B83, 0x6BCF, 0x4D15, {0xB8, 0xCD, 0x70, 0x6B, 0x0A, 0x68, 0xEE, 0xA6}};

// Planar formats halve the chroma both ways. CORE_PIXFMT_YUV420P has three
// planes, each with its own address and pitch (Y, U, V; the VP8 decoder
// lists V before U); at an odd size its chroma planes hold
// (width + 1)/2 x (height + 1)/2 samples.
inline constexpr int CORE_PIXFMT_NONE = 0;
inline constexpr int CORE_PIXFMT_YV12 = 1;
inline constexpr int CORE_PIXFMT_YUY2 = 2;
inline constexpr int CORE_PIXFMT_UYVY = 3;
inline constexpr int CORE_PIXFMT_I420 = 4;
inline constexpr int CORE_PIXFMT_YVYU = 5;
inline constexpr int CORE_PIXFMT_RGB555 = 6;
inline constexpr int CORE_PIXFMT_RGB565 = 7;
inline constexpr int CORE_PIXFMT_RGB24 = 8;
inline constexpr int CORE_PIXFMT_RGB32 = 9;
inline constexpr int CORE_PIXFMT_YUV420P = 10;

inline constexpr int CORE_SAMPLEFMT_U8 = 1;
inline constexpr int CORE_SAMPLEFMT_S16 = 2;
inline constexpr int CORE_SAMPLEFMT_S24 = 3;  // refused everywhere
inline constexpr int CORE_SAMPLEFMT_S32 = 4;
inline constexpr int CORE_SAMPLEFMT_FLOAT = 5;

// Bytes of one sample: the smaller of its code and 4.
constexpr int CoreSampleBytes(int format) { return format < 4 ? format : 4; }
