#include "engine/base/x_thread.h"

#include "platform/com.h"
#include "platform/module.h"
#include "platform/thread.h"

XThread::XThread()
    : commandEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      replyEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      idleEvent_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  InitializeCriticalSection(&commandLock_);
  InitializeCriticalSection(&postQueueLock_);
}

XThread::~XThread() {
  WaitForEnd();
  postedCount_ = 0;
  CloseHandle(idleEvent_);
  CloseHandle(replyEvent_);
  CloseHandle(commandEvent_);
  DeleteCriticalSection(&postQueueLock_);
  DeleteCriticalSection(&commandLock_);
}

void XThread::WaitForEnd() {
  HANDLE thread = threadHandle_.exchange(nullptr);
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

BOOL XThread::Create() {
  EnterCriticalSection(&commandLock_);
  BOOL started = FALSE;
  // Without its events the thread could never be reached.
  const bool eventsReady = commandEvent_ != nullptr && replyEvent_ != nullptr && idleEvent_ != nullptr;
  if (threadHandle_ == nullptr && eventsReady) {
    threadParameter_ = 0;
    unsigned id = 0;
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, &XThread::ThreadEntry, this, 0, &id);
    if (handle != 0) {
      threadId_ = id;
      threadHandle_ = reinterpret_cast<HANDLE>(handle);
      started = TRUE;
    }
  }
  LeaveCriticalSection(&commandLock_);
  return started;
}

BOOL XThread::HasThread() const { return threadHandle_.load() != nullptr ? TRUE : FALSE; }

unsigned XThread::ThreadEntry(void* self) {
  auto* thread = static_cast<XThread*>(self);
  auto initialize = reinterpret_cast<CoInitializeExFn>(
      GetProcAddress(GetModuleHandleW(kComRuntimeModule), "CoInitializeEx"));
  const HRESULT comResult = initialize != nullptr ? initialize(nullptr, COINIT_DISABLE_OLE1DDE) : E_FAIL;
  const DWORD exitCode = thread->ThreadProc(thread->threadParameter_);
  if (SUCCEEDED(comResult)) CoUninitialize();
  return exitCode;
}

HRESULT XThread::SendCommand(LONG command, UINT_PTR p1, UINT_PTR p2) {
  WaitForSingleObject(idleEvent_, INFINITE);
  EnterCriticalSection(&commandLock_);
  ResetEvent(replyEvent_);
  if (!HasThread()) {
    LeaveCriticalSection(&commandLock_);
    return E_FAIL;
  }
  slot_ = {command, p1, p2};
  SetEvent(commandEvent_);
  WaitForSingleObject(replyEvent_, INFINITE);
  ResetEvent(replyEvent_);
  const HRESULT result = result_;
  LeaveCriticalSection(&commandLock_);
  return result;
}

BOOL XThread::TakeCommand(DWORD milliseconds, XThreadCommand* out) {
  if (WaitForSingleObject(commandEvent_, milliseconds) != WAIT_OBJECT_0) return FALSE;
  ResetEvent(idleEvent_);
  *out = slot_;
  return TRUE;
}

void XThread::Reply(HRESULT result) {
  result_ = result;
  ResetEvent(commandEvent_);
  SetEvent(replyEvent_);
  SetEvent(idleEvent_);
}

BOOL XThread::PostCommand(LONG command, UINT_PTR p1, UINT_PTR p2) {
  EnterCriticalSection(&postQueueLock_);
  BOOL queued = FALSE;
  if (postedCount_ < kMaxPostedCommands) {
    postedQueue_[(postedHead_ + postedCount_) % kMaxPostedCommands] = {command, p1, p2};
    ++postedCount_;
    queued = TRUE;
  }
  LeaveCriticalSection(&postQueueLock_);
  return queued;
}

BOOL XThread::GetPostedCommand(XThreadCommand* out) {
  EnterCriticalSection(&postQueueLock_);
  BOOL taken = FALSE;
  if (postedCount_ != 0) {
    *out = postedQueue_[postedHead_];
    postedHead_ = (postedHead_ + 1) % kMaxPostedCommands;
    --postedCount_;
    taken = TRUE;
  }
  LeaveCriticalSection(&postQueueLock_);
  return taken;
}
