// The library's face to a host: the exported factory, the library object's
// interface, the reader and sound-output interfaces a host may implement,
// and the records and codes that cross them. Installed as
// <morvavid/morvavid.h>; it needs C++17 and only standard headers.
//
// Times are in 100-nanosecond units throughout. Paths are UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvavid_com.h"

// ---- Versions and failure codes -------------------------------------------

// The version as a preprocessor can test it (#if MORVA_VIDEO2_VERSION_NUMBER
// >= ...): major, minor and patch, then the packed value, which holds them in
// its upper three bytes and the release's build in the lowest.
#define MORVA_VIDEO2_VERSION_MAJOR 2
#define MORVA_VIDEO2_VERSION_MINOR 1
#define MORVA_VIDEO2_VERSION_PATCH 5
#define MORVA_VIDEO2_VERSION_NUMBER 0x02010513

// The version GetVersion reports; a host passes it to CreateMorvaVideo2.
inline constexpr std::uint32_t MORVA_VIDEO2_VERSION = 0x02010513;
// Every version whose upper 24 bits equal these is served.
inline constexpr std::uint32_t MORVA_VIDEO2_VERSION_SERVED = 0x02010500;

static_assert(MORVA_VIDEO2_VERSION == MORVA_VIDEO2_VERSION_NUMBER, "the packed macro is the version");
static_assert(MORVA_VIDEO2_VERSION_SERVED == ((MORVA_VIDEO2_VERSION_MAJOR << 24) | (MORVA_VIDEO2_VERSION_MINOR << 16) |
                                              (MORVA_VIDEO2_VERSION_PATCH << 8)) &&
                  MORVA_VIDEO2_VERSION_SERVED == (MORVA_VIDEO2_VERSION & ~0xFFu),
              "major, minor and patch are the version's upper three bytes");

inline constexpr morva::HRESULT MORVA_E_NOT_INITIALIZED = static_cast<morva::HRESULT>(0x85861020u);
inline constexpr morva::HRESULT MORVA_E_UNSUPPORTED_VERSION = static_cast<morva::HRESULT>(0x85861030u);
inline constexpr morva::HRESULT MORVA_E_OUTOFMEMORY = static_cast<morva::HRESULT>(0x85861031u);
inline constexpr morva::HRESULT MORVA_E_OPEN_FAILED = static_cast<morva::HRESULT>(0x85861040u);
inline constexpr morva::HRESULT MORVA_E_NOT_OPEN = static_cast<morva::HRESULT>(0x85861041u);

// ---- Status values --------------------------------------------------------

// An open failed (nothing is open), or a read or decode of the open movie
// failed (its reader or memory did). The worker tries again after each idle
// wait of 10 ms and decodes nothing new while it fails; frames decoded
// before the failure can still be taken. The first step that works returns
// the movie to the status it had before the failure, as a seek does.
inline constexpr std::int32_t MORVA_STATUS_ERROR = -1;
inline constexpr std::int32_t MORVA_STATUS_CLOSED = 0;    // nothing open
inline constexpr std::int32_t MORVA_STATUS_OPENING = 1;   // an open is running
inline constexpr std::int32_t MORVA_STATUS_STOPPED = 2;   // open, clock at 0
inline constexpr std::int32_t MORVA_STATUS_PLAYING = 3;
inline constexpr std::int32_t MORVA_STATUS_PAUSED = 4;
// Every stream has decoded its last block and, with sound, the output's
// clock has passed the end of the last sound.
inline constexpr std::int32_t MORVA_STATUS_ENDED = 5;

// ---- Seek modes and host pixel formats ------------------------------------

// Seek takes exactly one of these modes; they are not flags.
inline constexpr std::int32_t MORVA_SEEK_TIME = 0;   // position is a time
inline constexpr std::int32_t MORVA_SEEK_FRAME = 1;  // position is a video frame number

inline constexpr std::int32_t MORVA_PIXFMT_RGB32 = 1;   // 4 bytes: blue, green, red, 255
inline constexpr std::int32_t MORVA_PIXFMT_RGB565 = 3;  // 2 bytes, little-endian
inline constexpr std::int32_t MORVA_PIXFMT_RGB555 = 4;  // 2 bytes, little-endian
inline constexpr std::int32_t MORVA_PIXFMT_ARGB32 = 5;  // as RGB32

// Open's path holds fewer characters than this.
inline constexpr std::size_t MORVA_MAX_PATH = 260;

// ---- Records --------------------------------------------------------------

// What GetVideoInfo reports about the open movie. The video fields are 0
// without a video stream, the audio fields 0 without an audio stream.
struct VideoInfo {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t rate;
  std::uint32_t scale;  // rate / scale is the frame rate
  std::uint32_t audioSamplesPerSecond;
  std::uint32_t audioChannels;
  std::int64_t duration;
  std::int64_t frameCount;
};

// One frame request of GetFrame: the host fills the first six fields, the
// library the last two.
struct FrameRequest {
  std::uint8_t* destination;  // top row of the host's picture
  std::uint32_t unused;       // not read
  std::int32_t pitch;         // bytes from one row to the next; holds a row of width pixels
  std::int32_t width;         // must equal the video width
  std::int32_t height;        // must equal the video height
  std::int32_t pixelFormat;   // MORVA_PIXFMT_*
  std::int64_t time;          // out: the frame's start time
  std::int64_t frameNumber;   // out: its position in the video stream
};

// ---- Interfaces a host may implement --------------------------------------

// A seekable byte source in place of the built-in file reader. The library
// calls it on its worker thread only, one call at a time; AddRef and
// Release may also come from a host thread.
struct IMorvaVideoFileReader : morva::IUnknown {
  // Closes any open file first; S_OK, or a failure when `path` cannot be read.
  virtual morva::HRESULT Open(const char16_t* path) = 0;
  // Does nothing when nothing is open.
  virtual void Close() = 0;
  // Reads up to `bytes` bytes at the position and advances it; returns the
  // count read: exactly `bytes` while that many remain, 0 at the end or on
  // failure.
  virtual int Read(void* buffer, int bytes) = 0;
  // Moves to `offset` from the start (past the end is allowed); returns the
  // new position, -1 on failure.
  virtual std::int64_t SetPosition(std::int64_t offset) = 0;
  // The position: the last SetPosition advanced by every byte read since.
  virtual std::int64_t GetPosition() = 0;
  // The file's size in bytes.
  virtual std::int64_t GetSize() = 0;

 protected:
  ~IMorvaVideoFileReader() = default;
};

inline constexpr morva::IID IID_IMorvaVideoSoundCB = {
    0xB2DB1791, 0xC782, 0x47DB, {0x92, 0x1C, 0xCD, 0xED, 0x86, 0x0B, 0x17, 0x80}};

// The pull callback the library hands to a sound output's Open.
struct IMorvaVideoSoundCB : morva::IUnknown {
  // Called on the output's own thread, only between Start and Stop or Close.
  // Writes up to `frames` frames of interleaved signed 16-bit PCM at the
  // opened channel count (the buffer holds frames x channels x 2 bytes);
  // returns the number of whole frames written. Silence once the movie's
  // sound has ended.
  virtual int FillAudio(std::uint8_t* buffer, int frames) = 0;

 protected:
  ~IMorvaVideoSoundCB() = default;
};

// A sound output in place of the built-in one; its clock is the playback's
// master clock. The library calls Open, Close, Start, Stop and Pause on its
// worker thread, GetTime on host threads and the worker, SetVolume on host
// threads (under its own lock).
// The output makes no FillAudio call between the return of Stop or Close and
// the next Start.
struct IMorvaVideoSound : morva::IUnknown {
  // Once per opened movie; `callback` is null when the movie has no sound.
  virtual morva::HRESULT Open(int channels, int samplesPerSecond, IMorvaVideoSoundCB* callback) = 0;
  virtual morva::HRESULT Close() = 0;
  virtual morva::HRESULT Start() = 0;
  // Stops and sets the clock back to 0.
  virtual morva::HRESULT Stop() = 0;
  // Non-zero holds the clock and the sound, zero resumes them.
  virtual morva::HRESULT Pause(morva::BOOL pause) = 0;
  // Stores the time of sound played since Start.
  virtual morva::HRESULT GetTime(std::int64_t* time) = 0;
  // 0 (silent) to 255 (full).
  virtual morva::HRESULT SetVolume(int volume) = 0;

 protected:
  ~IMorvaVideoSound() = default;
};

// ---- The library object ---------------------------------------------------

inline constexpr morva::IID IID_IMorvaVideo2 = {
    0x20E2D205, 0x35FA, 0x4FBD, {0x8A, 0x4C, 0x48, 0x12, 0x65, 0x5D, 0x1A, 0xE2}};

// Every call may come from any host thread. Open, Close, Play, Stop, Seek
// and Pause are commands run one at a time on the library's worker thread:
// each waits for the command in flight and for the worker's read and decode
// in flight (for a large picture a few milliseconds). The queries and
// SetVolume run on the calling thread. No call may be made from inside a
// host reader or sound output (they run on the library's threads).
struct IMorvaVideo2 : morva::IUnknown {
  // MORVA_VIDEO2_VERSION (a number, not an HRESULT).
  virtual std::uint32_t GetVersion() = 0;
  // Closes what is open, then opens the AVI file at `path` (null-terminated,
  // fewer than MORVA_MAX_PATH characters, else E_INVALIDARG and nothing
  // changes). With `async` zero it returns the open's result (S_OK,
  // MORVA_E_OPEN_FAILED, E_FAIL, ...) and the movie is stopped at 0. With
  // `async` non-zero it returns S_OK once the open is queued (E_FAIL, and
  // nothing changes, when ten already wait); GetStatus then reads OPENING
  // until the open has run, and shows its outcome: STOPPED or ERROR. Its
  // close, like Close and a synchronous Open, drops the posted opens that
  // still wait.
  virtual morva::HRESULT Open(const char16_t* path, morva::BOOL async) = 0;
  // Stops and closes the movie and drops the posted opens that still wait;
  // S_OK. The object stays for the next Open; the last Release frees it.
  virtual morva::HRESULT Close() = 0;
  // Starts the sound and its clock; frames fall due only from here on.
  // MORVA_E_NOT_OPEN without an open movie, or in ERROR. When the sound
  // output fails to start, its failure, and the status stays as it was.
  virtual morva::HRESULT Play() = 0;
  // Stops, sets the clock back to 0 and rewinds: the movie is as Open leaves
  // it, and the next Play plays from the first frame and the first sound.
  // Also in ERROR. MORVA_E_NOT_OPEN without a movie.
  virtual morva::HRESULT Stop() = 0;
  // Moves playback to `position`, read as `mode` says (MORVA_SEEK_TIME or
  // MORVA_SEEK_FRAME, clamped to the movie); keeps playing when it was
  // playing. Returns S_OK whatever the seek did; a seek that cannot be done
  // (by frame in a movie without video frames) changes nothing. After the
  // end a seek leaves status ENDED until Play; in ERROR a seek returns the
  // movie to the status it had before the failure.
  virtual morva::HRESULT Seek(std::int64_t position, std::int32_t mode) = 0;
  // Non-zero pauses (status PAUSED), zero resumes a paused movie (PLAYING)
  // and is ignored otherwise. MORVA_E_NOT_OPEN without a movie.
  virtual morva::HRESULT Pause(morva::BOOL pause) = 0;
  // Non-zero when the next decoded frame is due by the sound clock: only
  // while playing, paused or ended, never for a movie without video.
  virtual morva::BOOL IsNextFrame() = 0;
  // Takes the next decoded frame (due or not), converts it into the
  // request's destination and fills its time and frameNumber. With
  // `skipLate` non-zero, frames more than 0.1 s behind the clock are dropped
  // first, but never the last one queued. E_POINTER for a null request;
  // E_FAIL when no frame is queued, there is no video, or the size is not
  // the video's. A pixel format other than MORVA_PIXFMT_* consumes the
  // frame and writes nothing.
  virtual morva::HRESULT GetFrame(FrameRequest* request, morva::BOOL skipLate) = 0;
  // Copies the open movie's information: S_OK; MORVA_E_NOT_OPEN (record
  // zeroed) while closed or opening; E_FAIL (record untouched) after a
  // failure; E_POINTER for null.
  virtual morva::HRESULT GetVideoInfo(VideoInfo* info) = 0;
  // Stores a MORVA_STATUS_* value; E_POINTER for null.
  virtual morva::HRESULT GetStatus(std::int32_t* status) = 0;
  // 0 (silent) to 255 (full, where playback starts). The sound output's
  // result (E_NOTIMPL for a movie without sound); MORVA_E_NOT_OPEN while
  // nothing is open.
  virtual morva::HRESULT SetVolume(int volume) = 0;

 protected:
  // Release the last reference instead; it closes the movie and ends the
  // worker thread before it returns.
  ~IMorvaVideo2() = default;
};

// ---- The factory ----------------------------------------------------------

// Makes the library object and stores it, with one reference, in `*out`.
// `version` is the MORVA_VIDEO2_VERSION the host was built with. `reader`
// and `sound` are optional replacements for the built-in file reader and
// sound output; each holds one reference while the object lives. Returns
// S_OK, MORVA_E_UNSUPPORTED_VERSION, MORVA_E_NOT_INITIALIZED (the library
// failed to load its components), E_POINTER for a null `out`, or
// MORVA_E_OUTOFMEMORY. Any thread but the library's own.
extern "C" {
morva::HRESULT CreateMorvaVideo2(std::uint32_t version, IMorvaVideo2** out, IMorvaVideoFileReader* reader,
                                 IMorvaVideoSound* sound);
using CreateMorvaVideo2Fn = morva::HRESULT (*)(std::uint32_t version, IMorvaVideo2** out,
                                               IMorvaVideoFileReader* reader, IMorvaVideoSound* sound);
}
