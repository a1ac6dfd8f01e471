// The time-critical thread of a sound output, with the auto-reset event
// that ends its waits early when the output closes.
#pragma once

#include <atomic>

#include "platform/sync.h"
#include "platform/thread.h"

class SoundOutputThread {
 public:
  SoundOutputThread() = default;
  ~SoundOutputThread() { End(); }
  SoundOutputThread(const SoundOutputThread&) = delete;
  SoundOutputThread& operator=(const SoundOutputThread&) = delete;

  // Makes the event and the thread, suspended; false when either fails
  // (End releases what was made).
  bool Create(ThreadStartRoutine entry, void* argument);
  // Raises the thread to time-critical priority and lets it run.
  void Resume();
  // For the thread's loop: false once End has begun.
  bool Running() const { return thread_.load() != nullptr; }
  // Up to `milliseconds`, less when End wakes the thread.
  void Wait(DWORD milliseconds) { WaitForSingleObject(wake_, milliseconds); }
  // Takes the handle in one exchange, wakes the thread and waits without
  // limit for it to end; then closes the handles. Harmless when repeated.
  void End();

 private:
  HANDLE wake_ = nullptr;
  // Read by the thread itself without a lock.
  std::atomic<HANDLE> thread_{nullptr};
  unsigned id_ = 0;
};
