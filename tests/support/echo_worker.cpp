#include "support/echo_worker.h"

EchoWorker::~EchoWorker() { Quit(); }

void EchoWorker::Quit() {
  if (HasThread() && !quit_) {
    SendCommand(kQuit, 0, 0);
    quit_ = true;
  }
}

std::vector<UINT_PTR> EchoWorker::Recorded() {
  std::lock_guard lock(recordedLock_);
  return recorded_;
}

DWORD EchoWorker::ThreadProc(UINT_PTR /*parameter*/) {
  for (;;) {
    XThreadCommand command{};
    if (TakeCommand(10, &command)) {
      HRESULT result = E_FAIL;
      if (command.command == kEcho) result = static_cast<HRESULT>(command.p1 * 10 + command.p2);
      Reply(command.command == kQuit ? S_OK : result);
      if (command.command == kQuit) return 0;
      continue;
    }
    while (GetPostedCommand(&command)) {
      if (command.command == kRecord) {
        std::lock_guard lock(recordedLock_);
        recorded_.push_back(command.p1);
      }
    }
  }
}
