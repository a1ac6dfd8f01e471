// A worker thread that takes synchronous and posted commands from other
// threads. Commands are plain words; the derived class gives them meaning.
#pragma once

#include <array>
#include <atomic>

#include "platform/sync.h"
#include "platform/win_types.h"

struct XThreadCommand {
  LONG command;
  UINT_PTR p1;
  UINT_PTR p2;
};

class XThread {
 public:
  static constexpr std::size_t kMaxPostedCommands = 10;

  XThread();
  virtual ~XThread();
  XThread(const XThread&) = delete;
  XThread& operator=(const XThread&) = delete;

  virtual DWORD ThreadProc(UINT_PTR parameter) = 0;

  // TRUE only when this call started the thread.
  BOOL Create();
  BOOL HasThread() const;

  // Blocks until the worker has run the command; E_FAIL without a worker.
  HRESULT SendCommand(LONG command, UINT_PTR p1, UINT_PTR p2);
  // FALSE when the queue is full; the caller keeps what p1 and p2 refer to.
  BOOL PostCommand(LONG command, UINT_PTR p1, UINT_PTR p2);

 protected:
  // Host side: waits for the thread to end and closes its handle. A derived
  // class calls it before it releases what its thread uses.
  void WaitForEnd();

  // Worker side: waits up to `milliseconds` for a synchronous command and
  // takes it; the worker must run it and then call Reply.
  BOOL TakeCommand(DWORD milliseconds, XThreadCommand* out);
  void Reply(HRESULT result);
  BOOL GetPostedCommand(XThreadCommand* out);

 private:
  static unsigned ThreadEntry(void* self);

  std::atomic<HANDLE> threadHandle_{nullptr};
  UINT_PTR threadParameter_ = 0;
  DWORD threadId_ = 0;
  CRITICAL_SECTION commandLock_;
  CRITICAL_SECTION postQueueLock_;
  HANDLE commandEvent_;
  HANDLE replyEvent_;
  HANDLE idleEvent_;
  XThreadCommand slot_{};
  // A fixed ring, so that posting never allocates.
  std::array<XThreadCommand, kMaxPostedCommands> postedQueue_{};
  std::size_t postedHead_ = 0;
  std::size_t postedCount_ = 0;
  HRESULT result_ = S_OK;
};
