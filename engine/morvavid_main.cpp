#include "engine/morvavid_main.h"

#include <cstring>
#include <new>

#include "engine/base/com_references.h"
#include "engine/base/module_startup.h"
#include "engine/command_requests.h"
#include "engine/player/morva_player.h"
#include "platform/wide_string.h"

CMorvavidMain::CMorvavidMain(IMorvaVideoFileReader* reader, IMorvaVideoSound* sound)
    : reader_(WithReference(reader)), sound_(WithReference(sound)) {}

CMorvavidMain::~CMorvavidMain() {
  SafeRelease(&player_);
  SafeRelease(&reader_);
  SafeRelease(&sound_);
}

bool CMorvavidMain::Create() {
  auto* player = new (std::nothrow) CMorvaPlayer;
  if (player == nullptr) return false;
  player_ = player;
  player_->AddRef();
  return true;
}

HRESULT CMorvavidMain::NonDelegatingQueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (AnswerInterface(iid, IID_IMorvaVideo2, static_cast<IMorvaVideo2*>(this), out)) return S_OK;
  return XUnknown::NonDelegatingQueryInterface(iid, out);
}

DWORD CMorvavidMain::GetVersion() { return MORVA_VIDEO2_VERSION; }

HRESULT CMorvavidMain::Open(const WCHAR* path, BOOL async) {
  if (path == nullptr) return E_INVALIDARG;
  const auto length = static_cast<std::size_t>(lstrlenW(path));
  if (length >= MORVA_MAX_PATH) return E_INVALIDARG;
  Close();
  auto* request = new (std::nothrow) OpenRequest{};
  if (request == nullptr) return E_OUTOFMEMORY;
  std::memcpy(request->path, path, (length + 1) * sizeof(WCHAR));
  request->hostReader = reader_;
  request->hostSound = sound_;
  const auto p1 = reinterpret_cast<UINT_PTR>(request);
  return async ? player_->PostCommand(PLAYER_CMD_OPEN, p1, 0) : player_->SendCommand(PLAYER_CMD_OPEN, p1, 0);
}

HRESULT CMorvavidMain::Close() { return player_->SendCommand(PLAYER_CMD_CLOSE, 0, 0); }
HRESULT CMorvavidMain::Play() { return player_->SendCommand(PLAYER_CMD_PLAY, 0, 0); }
HRESULT CMorvavidMain::Stop() { return player_->SendCommand(PLAYER_CMD_STOP, 0, 0); }

HRESULT CMorvavidMain::Seek(LONGLONG position, LONG mode) {
  auto* request = new (std::nothrow) SeekRequest{position, mode};
  if (request == nullptr) return E_OUTOFMEMORY;
  return player_->SendCommand(PLAYER_CMD_SEEK, reinterpret_cast<UINT_PTR>(request), 0);
}

HRESULT CMorvavidMain::Pause(BOOL pause) {
  return player_->SendCommand(PLAYER_CMD_PAUSE, static_cast<UINT_PTR>(pause != 0 ? TRUE : FALSE), 0);
}

BOOL CMorvavidMain::IsNextFrame() { return player_->IsNextFrame(); }
HRESULT CMorvavidMain::GetFrame(FrameRequest* request, BOOL skipLate) { return player_->GetFrame(request, skipLate); }
HRESULT CMorvavidMain::GetVideoInfo(VideoInfo* info) { return player_->GetVideoInfo(info); }
HRESULT CMorvavidMain::GetStatus(LONG* status) { return player_->GetStatus(status); }
HRESULT CMorvavidMain::SetVolume(int volume) { return player_->SetVolume(volume); }

HRESULT CreateMorvavidMain(DWORD version, IMorvaVideo2** out, IMorvaVideoFileReader* reader,
                           IMorvaVideoSound* sound) {
  if ((version & ~0xFFu) != MORVA_VIDEO2_VERSION_SERVED) return MORVA_E_UNSUPPORTED_VERSION;
  if (GetCoreComponentTable() == nullptr) return MORVA_E_NOT_INITIALIZED;
  if (out == nullptr) return E_POINTER;
  auto* object = new (std::nothrow) CMorvavidMain(reader, sound);
  if (object == nullptr) return MORVA_E_OUTOFMEMORY;
  if (!object->Create()) {
    delete object;
    return MORVA_E_OUTOFMEMORY;
  }
  object->AddRef();
  *out = object;
  return S_OK;
}
