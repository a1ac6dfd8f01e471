// The player behind the library object: its commands, carried by the
// worker thread, and the queries that run on the host's thread.
#pragma once

#include "engine/morvavid.h"

inline constexpr IID IID_IMorvaPlayer = {0x76609414, 0xDA93, 0x490E, {0x80, 0x02, 0xF1, 0x77, 0x23, 0x85, 0xFE, 0x14}};

inline constexpr LONG PLAYER_CMD_OPEN = 0;   // p1: OpenRequest*
inline constexpr LONG PLAYER_CMD_PLAY = 1;
inline constexpr LONG PLAYER_CMD_STOP = 2;
inline constexpr LONG PLAYER_CMD_SEEK = 3;   // p1: SeekRequest*
inline constexpr LONG PLAYER_CMD_PAUSE = 4;  // p1: BOOL pause
inline constexpr LONG PLAYER_CMD_CLOSE = 5;
inline constexpr LONG PLAYER_CMD_QUIT = 6;   // synchronous only

struct IMorvaPlayer : IUnknown {
  // Waits for the worker; the request record p1 carries belongs to the
  // player from the call on.
  virtual HRESULT STDMETHODCALLTYPE SendCommand(LONG command, UINT_PTR p1, UINT_PTR p2) = 0;
  // S_OK once queued; E_FAIL when ten posted commands wait.
  virtual HRESULT STDMETHODCALLTYPE PostCommand(LONG command, UINT_PTR p1, UINT_PTR p2) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus(LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVideoInfo(VideoInfo* info) = 0;
  virtual BOOL STDMETHODCALLTYPE IsNextFrame() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrame(FrameRequest* request, BOOL skipLate) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(int volume) = 0;

 protected:
  ~IMorvaPlayer() = default;
};
