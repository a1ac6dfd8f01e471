// The library's face to a host: the exported factory, the library object's
// interface, the reader and sound-output interfaces a host may implement,
// and the records and codes that cross them.
#pragma once

#include "platform/com.h"

// ---- Versions and failure codes -------------------------------------------

inline constexpr DWORD MORVA_VIDEO2_VERSION = 0x02010513;
// Every version whose upper 24 bits equal these is served.
inline constexpr DWORD MORVA_VIDEO2_VERSION_SERVED = 0x02010500;

inline constexpr HRESULT MORVA_E_NOT_INITIALIZED = static_cast<HRESULT>(0x85861020u);
inline constexpr HRESULT MORVA_E_UNSUPPORTED_VERSION = static_cast<HRESULT>(0x85861030u);
inline constexpr HRESULT MORVA_E_OUTOFMEMORY = static_cast<HRESULT>(0x85861031u);
inline constexpr HRESULT MORVA_E_OPEN_FAILED = static_cast<HRESULT>(0x85861040u);
inline constexpr HRESULT MORVA_E_NOT_OPEN = static_cast<HRESULT>(0x85861041u);

// ---- Status values --------------------------------------------------------

inline constexpr LONG MORVA_STATUS_ERROR = -1;
inline constexpr LONG MORVA_STATUS_CLOSED = 0;
inline constexpr LONG MORVA_STATUS_OPENING = 1;
inline constexpr LONG MORVA_STATUS_STOPPED = 2;
inline constexpr LONG MORVA_STATUS_PLAYING = 3;
inline constexpr LONG MORVA_STATUS_PAUSED = 4;
inline constexpr LONG MORVA_STATUS_ENDED = 5;

// ---- Seek modes and host pixel formats ------------------------------------

inline constexpr LONG MORVA_SEEK_TIME = 0;   // 100-nanosecond units
inline constexpr LONG MORVA_SEEK_FRAME = 1;  // video frame number

inline constexpr LONG MORVA_PIXFMT_RGB32 = 1;
inline constexpr LONG MORVA_PIXFMT_RGB565 = 3;
inline constexpr LONG MORVA_PIXFMT_RGB555 = 4;
inline constexpr LONG MORVA_PIXFMT_ARGB32 = 5;

inline constexpr std::size_t MORVA_MAX_PATH = 260;

// ---- Records --------------------------------------------------------------

struct VideoInfo {
  LONG width;
  LONG height;
  DWORD rate;
  DWORD scale;  // rate / scale is the frame rate
  DWORD audioSamplesPerSecond;
  DWORD audioChannels;
  LONGLONG duration;  // 100-nanosecond units
  LONGLONG frameCount;
};

struct FrameRequest {
  BYTE* destination;  // top row of the host's picture
  DWORD unused;
  LONG pitch;
  LONG width;   // must equal the video width
  LONG height;  // must equal the video height
  LONG pixelFormat;
  LONGLONG time;         // out: start time in 100-nanosecond units
  LONGLONG frameNumber;  // out
};

// ---- Interfaces a host may implement --------------------------------------

// A seekable byte source. Read must return exactly the bytes asked for while
// that many remain; GetPosition reports the last SetPosition advanced by
// every byte read since.
struct IMorvaVideoFileReader : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) = 0;
  virtual void STDMETHODCALLTYPE Close() = 0;
  virtual int STDMETHODCALLTYPE Read(void* buffer, int bytes) = 0;
  virtual LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) = 0;
  virtual LONGLONG STDMETHODCALLTYPE GetPosition() = 0;
  virtual LONGLONG STDMETHODCALLTYPE GetSize() = 0;

 protected:
  ~IMorvaVideoFileReader() = default;
};

inline constexpr IID IID_IMorvaVideoSoundCB = {
    0xB2DB1791, 0xC782, 0x47DB, {0x92, 0x1C, 0xCD, 0xED, 0x86, 0x0B, 0x17, 0x80}};

// The pull callback a sound output calls on its own thread.
struct IMorvaVideoSoundCB : IUnknown {
  // Writes up to `frames` frames of interleaved signed 16-bit PCM; returns
  // the number of whole frames written.
  virtual int STDMETHODCALLTYPE FillAudio(BYTE* buffer, int frames) = 0;

 protected:
  ~IMorvaVideoSoundCB() = default;
};

// A sound output whose clock is the playback's master clock. It makes no
// FillAudio call between the return of Stop or Close and the next Start.
struct IMorvaVideoSound : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE Start() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause(BOOL pause) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(int volume) = 0;

 protected:
  ~IMorvaVideoSound() = default;
};

// ---- The library object ---------------------------------------------------

inline constexpr IID IID_IMorvaVideo2 = {0x20E2D205, 0x35FA, 0x4FBD, {0x8A, 0x4C, 0x48, 0x12, 0x65, 0x5D, 0x1A, 0xE2}};

struct IMorvaVideo2 : IUnknown {
  virtual DWORD STDMETHODCALLTYPE GetVersion() = 0;
  virtual HRESULT STDMETHODCALLTYPE Open(const WCHAR* path, BOOL async) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE Play() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE Seek(LONGLONG position, LONG mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause(BOOL pause) = 0;
  virtual BOOL STDMETHODCALLTYPE IsNextFrame() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrame(FrameRequest* request, BOOL skipLate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVideoInfo(VideoInfo* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus(LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(int volume) = 0;

 protected:
  ~IMorvaVideo2() = default;
};

extern "C" {
using CreateMorvaVideo2Fn = HRESULT (*)(DWORD version, IMorvaVideo2** out, IMorvaVideoFileReader* reader,
                                        IMorvaVideoSound* sound);
}
