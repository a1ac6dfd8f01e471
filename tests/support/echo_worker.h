// A worker thread for tests of the command machinery: it answers kEcho with
// p1 * 10 + p2, records the p1 of every posted kRecord, and ends on kQuit.
#pragma once

#include <mutex>
#include <vector>

#include "engine/base/x_thread.h"

class EchoWorker final : public XThread {
 public:
  static constexpr LONG kEcho = 1;
  static constexpr LONG kRecord = 2;
  static constexpr LONG kQuit = 3;

  ~EchoWorker() override;

  DWORD ThreadProc(UINT_PTR parameter) override;
  // Ends the thread; the destructor then joins it.
  void Quit();
  std::vector<UINT_PTR> Recorded();

 private:
  std::mutex recordedLock_;
  std::vector<UINT_PTR> recorded_;
  bool quit_ = false;
};
