#include "engine/player/morva_player.h"

#include "engine/base/com_references.h"

namespace {

void FreeRequest(LONG command, UINT_PTR p1) {
  if (command == PLAYER_CMD_OPEN) delete reinterpret_cast<OpenRequest*>(p1);
  if (command == PLAYER_CMD_SEEK) delete reinterpret_cast<SeekRequest*>(p1);
}

constexpr DWORD kIdleWaitMs = 10;

}  // namespace

CMorvaPlayer::CMorvaPlayer() {
  if (!Create()) alive_ = FALSE;
}

// The worker reads the player until it has left its loop.
CMorvaPlayer::~CMorvaPlayer() {
  XThread::SendCommand(PLAYER_CMD_QUIT, 0, 0);
  WaitForEnd();
  SafeRelease(&converter_);
  DeleteSampleRecord(cursorBlock_);
  for (int i = 0; i < contextCount_; ++i) DeleteStreamContext(contexts_[i]);
  delete[] contexts_;
  pending_.Clear();
  FreePostedRequests();
  SafeRelease(&sound_);
  SafeRelease(&demuxer_);
}

HRESULT CMorvaPlayer::QueryInterface(REFIID iid, void** out) { return Owner()->QueryInterface(iid, out); }
ULONG CMorvaPlayer::AddRef() { return Owner()->AddRef(); }
ULONG CMorvaPlayer::Release() { return Owner()->Release(); }

HRESULT CMorvaPlayer::NonDelegatingQueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (AnswerInterface(iid, IID_IMorvaPlayer, static_cast<IMorvaPlayer*>(this), out)) return S_OK;
  if (AnswerInterface(iid, IID_IMorvaVideoSoundCB, static_cast<IMorvaVideoSoundCB*>(this), out)) return S_OK;
  return XUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CMorvaPlayer::SendCommand(LONG command, UINT_PTR p1, UINT_PTR p2) {
  if (!HasThread()) {
    FreeRequest(command, p1);
    return E_FAIL;
  }
  return XThread::SendCommand(command, p1, p2);
}

// A posted open counts from the moment it is queued, under the same hold of
// the player lock, so that the status never reads otherwise meanwhile.
HRESULT CMorvaPlayer::PostCommand(LONG command, UINT_PTR p1, UINT_PTR p2) {
  XAutoLock guard(this);
  if (XThread::PostCommand(command, p1, p2)) {
    if (command == PLAYER_CMD_OPEN) ++waitingOpens_;
    return S_OK;
  }
  FreeRequest(command, p1);
  return E_FAIL;
}

// A posted open no longer waits once it has run or was dropped.
void CMorvaPlayer::EndPostedCommand(const XThreadCommand& command) {
  FreeRequest(command.command, command.p1);
  if (command.command != PLAYER_CMD_OPEN) return;
  XAutoLock guard(this);
  --waitingOpens_;
}

void CMorvaPlayer::FreePostedRequests() {
  XThreadCommand posted;
  while (GetPostedCommand(&posted)) EndPostedCommand(posted);
}

// ---- The worker loop ------------------------------------------------------

DWORD CMorvaPlayer::ThreadProc(UINT_PTR) {
  DWORD wait = kIdleWaitMs;
  while (alive_) {
    // Once a command ran, the rest are taken without waiting; the wait
    // itself is only the last step's to set.
    if (ProcessCommands(wait) == 0) {
      while (alive_ && ProcessCommands(0) == 0) {
      }
    }
    if (!alive_) break;
    const int step = Step();
    // A failed step is tried again only after the idle wait.
    if (step < 0) FailStep();
    wait = step == 0 ? 0 : kIdleWaitMs;
  }
  return 0;
}

int CMorvaPlayer::ProcessCommands(DWORD milliseconds) {
  XThreadCommand command;
  if (TakeCommand(milliseconds, &command)) {
    Reply(RunSentCommand(command.command, command.p1));
    return 0;
  }
  if (!GetPostedCommand(&command)) return 1;
  if (command.command >= PLAYER_CMD_OPEN && command.command <= PLAYER_CMD_CLOSE) {
    RunCommand(command.command, command.p1);
  }
  EndPostedCommand(command);
  return 0;
}

HRESULT CMorvaPlayer::RunSentCommand(LONG command, UINT_PTR p1) {
  HRESULT reply = E_FAIL;
  if (command == PLAYER_CMD_QUIT) {
    OnClose();
    alive_ = FALSE;
    reply = S_OK;
  } else if (command >= PLAYER_CMD_OPEN && command <= PLAYER_CMD_CLOSE) {
    // The posted opens still waiting would undo a close or a synchronous open.
    if (command == PLAYER_CMD_CLOSE || command == PLAYER_CMD_OPEN) FreePostedRequests();
    reply = RunCommand(command, p1);
    // As for a posted seek, the host learns the outcome from the status and the frames.
    if (command == PLAYER_CMD_SEEK) reply = S_OK;
  }
  FreeRequest(command, p1);
  return reply;
}

HRESULT CMorvaPlayer::RunCommand(LONG command, UINT_PTR p1) {
  switch (command) {
    case PLAYER_CMD_OPEN:
      return OnOpen(reinterpret_cast<const OpenRequest*>(p1));
    case PLAYER_CMD_PLAY:
      return OnPlay();
    case PLAYER_CMD_STOP:
      return OnStop();
    case PLAYER_CMD_SEEK:
      return OnSeek(reinterpret_cast<const SeekRequest*>(p1));
    case PLAYER_CMD_PAUSE:
      return OnPause(static_cast<BOOL>(p1));
    case PLAYER_CMD_CLOSE:
      return OnClose();
    default:
      return E_FAIL;
  }
}

// ---- Status ---------------------------------------------------------------

void CMorvaPlayer::SetStatus(LONG status) {
  XAutoLock guard(this);
  status_ = status;
}

LONG CMorvaPlayer::Status() {
  XAutoLock guard(this);
  return status_;
}

LONG CMorvaPlayer::ReportedStatus() const { return waitingOpens_ > 0 ? MORVA_STATUS_OPENING : status_; }

// The status the failure replaced is kept for a seek that recovers.
void CMorvaPlayer::FailStep() {
  XAutoLock guard(this);
  if (status_ != MORVA_STATUS_ERROR) statusBeforeError_ = status_;
  status_ = MORVA_STATUS_ERROR;
}

// A step that works again ends the error, before anything it decodes can
// be taken.
void CMorvaPlayer::EndStepFailure() {
  XAutoLock guard(this);
  if (status_ == MORVA_STATUS_ERROR) status_ = statusBeforeError_;
}

bool CMorvaPlayer::IsOpenForPlayback() { return sound_ != nullptr && Status() >= MORVA_STATUS_STOPPED; }

// ---- Commands -------------------------------------------------------------

// An output that cannot start leaves the status as it was.
HRESULT CMorvaPlayer::OnPlay() {
  if (!IsOpenForPlayback()) return MORVA_E_NOT_OPEN;
  const HRESULT started = sound_->Start();
  if (SUCCEEDED(started)) SetStatus(MORVA_STATUS_PLAYING);
  return started;
}

// Leaves the movie as an open does: fresh decoders, every stream at its
// start, the clock at 0.
HRESULT CMorvaPlayer::OnStop() {
  if (sound_ == nullptr) return MORVA_E_NOT_OPEN;
  const HRESULT stopped = sound_->Stop();
  const HRESULT renewed = RenewDecoders();
  SeekTo(0, MORVA_SEEK_TIME);
  SetStatus(MORVA_STATUS_STOPPED);
  return FAILED(stopped) ? stopped : renewed;
}

// Each wrapper takes a fresh decoder component, as at the open.
HRESULT CMorvaPlayer::RenewDecoders() {
  HRESULT result = S_OK;
  for (int i = 0; i < contextCount_; ++i) {
    const HRESULT setup = contexts_[i]->SetupDecoder();
    if (FAILED(setup)) result = setup;
  }
  return result;
}

// A seek that cannot be done is refused before the sound stops. A movie in
// error takes a seek too, which returns it to the status the failure
// replaced.
HRESULT CMorvaPlayer::OnSeek(const SeekRequest* request) {
  const bool failed = sound_ != nullptr && Status() == MORVA_STATUS_ERROR;
  if (request == nullptr || (!IsOpenForPlayback() && !failed)) return MORVA_E_NOT_OPEN;
  if (!CanSeek(request->mode)) return E_FAIL;
  const LONG status = failed ? statusBeforeError_ : Status();
  sound_->Stop();
  const HRESULT result = SeekTo(request->position, request->mode);
  if (status == MORVA_STATUS_PLAYING) sound_->Start();
  if (SUCCEEDED(result) && failed) SetStatus(status);
  return result;
}

HRESULT CMorvaPlayer::OnPause(BOOL pause) {
  if (!IsOpenForPlayback()) return MORVA_E_NOT_OPEN;
  if (pause) {
    SetStatus(MORVA_STATUS_PAUSED);
    return sound_->Pause(TRUE);
  }
  if (Status() != MORVA_STATUS_PAUSED) return S_OK;
  SetStatus(MORVA_STATUS_PLAYING);
  return sound_->Pause(FALSE);
}

// The sound output is stopped and closed before anything its thread may
// read is destroyed. Pointers leave the shared state under the player lock
// and are released outside it, so that no host query sees them half gone
// and no sound-output call is made holding the lock.
HRESULT CMorvaPlayer::OnClose() {
  if (sound_ != nullptr) {
    SetStatus(MORVA_STATUS_STOPPED);
    sound_->Stop();
  }
  for (int i = 0; i < contextCount_; ++i) {
    if (contexts_[i]->decoder != nullptr) contexts_[i]->decoder->Reset();
  }
  {
    XAutoLock guard(this);
    SafeRelease(&converter_);
  }
  SafeRelease(&demuxer_);

  IMorvaVideoSound* sound = nullptr;
  StreamContext** contexts = nullptr;
  int contextCount = 0;
  {
    XAutoLock guard(this);
    sound = sound_;
    sound_ = nullptr;
  }
  if (sound != nullptr) {
    sound->Close();
    sound->Release();
  }
  {
    XAutoLock guard(this);
    contexts = contexts_;
    contextCount = contextCount_;
    contexts_ = nullptr;
    contextCount_ = 0;
    videoIndex_ = -1;
    audioIndex_ = -1;
    info_ = VideoInfo{};
  }
  for (int i = 0; i < contextCount; ++i) DeleteStreamContext(contexts[i]);
  delete[] contexts;
  // Their stream contexts are gone; nothing may point at them.
  FreePendingPackets();
  endOfData_ = FALSE;
  cursorRead_ = nullptr;
  cursorBytes_ = 0;
  SetStatus(MORVA_STATUS_CLOSED);
  return S_OK;
}
