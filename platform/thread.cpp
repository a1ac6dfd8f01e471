#include "platform/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>

#include "platform/kernel_object.h"

namespace {

// Shared by the handle and the running thread; the last of the two frees it.
class ThreadObject final : public KernelObject {
 public:
  ThreadObject(ThreadStartRoutine start, void* argument, bool suspended)
      : start_(start), argument_(argument), resumed_(true, !suspended) {}

  DWORD Wait(DWORD milliseconds) override { return ended_.Wait(milliseconds); }
  void CloseHandleClaim() override { DropClaim(); }

  void Resume() { resumed_.Set(); }

  DWORD WaitForId() {
    started_.Wait(INFINITE);
    return id_;
  }

  static void* Run(void* self) {
    auto* thread = static_cast<ThreadObject*>(self);
    thread->id_ = GetCurrentThreadId();
    thread->started_.Set();
    thread->resumed_.Wait(INFINITE);
    thread->start_(thread->argument_);
    thread->ended_.Set();
    thread->DropClaim();
    return nullptr;
  }

 private:
  void DropClaim() {
    if (claims_.fetch_sub(1) == 1) delete this;
  }

  ThreadStartRoutine start_;
  void* argument_;
  EventObject resumed_;
  EventObject started_{true, false};
  DWORD id_ = 0;
  EventObject ended_{true, false};
  std::atomic<int> claims_{2};
};

}  // namespace

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, ThreadStartRoutine start, void* argument,
                              unsigned flags, unsigned* threadId) {
  if (security != nullptr || start == nullptr) return 0;
  auto* thread = new (std::nothrow) ThreadObject(start, argument, (flags & CREATE_SUSPENDED) != 0);
  if (thread == nullptr) return 0;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t system;
  const int failed = pthread_create(&system, &attributes, &ThreadObject::Run, thread);
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    delete thread;
    return 0;
  }
  // The system's id, so that it matches GetCurrentThreadId on that thread.
  const DWORD id = thread->WaitForId();
  if (threadId != nullptr) *threadId = id;
  return reinterpret_cast<std::uintptr_t>(static_cast<KernelObject*>(thread));
}

DWORD ResumeThread(HANDLE thread) {
  auto* object = dynamic_cast<ThreadObject*>(AsKernelObject(thread));
  if (object == nullptr) return 0xFFFFFFFFu;
  object->Resume();
  return 1;
}

BOOL SetThreadPriority(HANDLE thread, int /*priority*/) {
  return dynamic_cast<ThreadObject*>(AsKernelObject(thread)) != nullptr ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
