// The library object a host holds: each state-changing call becomes a
// command of the player's worker, each query runs on the caller's thread.
#pragma once

#include "engine/base/x_unknown.h"
#include "engine/player/morva_player_interface.h"

class CMorvavidMain final : public XUnknownObject<IMorvaVideo2> {
 public:
  // The player is made by Create; a new object has a count of 0.
  CMorvavidMain(IMorvaVideoFileReader* reader, IMorvaVideoSound* sound);
  ~CMorvavidMain() override;

  // Makes the player; false when it cannot be had.
  bool Create();

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

  DWORD STDMETHODCALLTYPE GetVersion() override;
  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path, BOOL async) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE Play() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG position, LONG mode) override;
  HRESULT STDMETHODCALLTYPE Pause(BOOL pause) override;
  BOOL STDMETHODCALLTYPE IsNextFrame() override;
  HRESULT STDMETHODCALLTYPE GetFrame(FrameRequest* request, BOOL skipLate) override;
  HRESULT STDMETHODCALLTYPE GetVideoInfo(VideoInfo* info) override;
  HRESULT STDMETHODCALLTYPE GetStatus(LONG* status) override;
  HRESULT STDMETHODCALLTYPE SetVolume(int volume) override;

 private:
  IMorvaVideoFileReader* reader_;
  IMorvaVideoSound* sound_;
  IMorvaPlayer* player_ = nullptr;
};

// What the exported CreateMorvaVideo2 does: checks the version and the
// component table, then makes the library object with its first reference.
HRESULT CreateMorvavidMain(DWORD version, IMorvaVideo2** out, IMorvaVideoFileReader* reader,
                           IMorvaVideoSound* sound);
