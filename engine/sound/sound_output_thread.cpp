#include "engine/sound/sound_output_thread.h"

bool SoundOutputThread::Create(ThreadStartRoutine entry, void* argument) {
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wake_ == nullptr) return false;
  const std::uintptr_t thread = _beginthreadex(nullptr, 0, entry, argument, CREATE_SUSPENDED, &id_);
  thread_ = reinterpret_cast<HANDLE>(thread);
  return thread != 0;
}

void SoundOutputThread::Resume() {
  HANDLE thread = thread_.load();
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
  ResumeThread(thread);
}

void SoundOutputThread::End() {
  if (HANDLE thread = thread_.exchange(nullptr); thread != nullptr) {
    SetEvent(wake_);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  if (wake_ != nullptr) {
    CloseHandle(wake_);
    wake_ = nullptr;
  }
}
