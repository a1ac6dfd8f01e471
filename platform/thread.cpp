#include "platform/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <new>

#include "platform/kernel_object.h"
#include "platform/sync.h"

namespace {

// Shared by the handle and the running thread; the last of the two frees it.
// A wait that sees the thread end also joins it, so that, as on Windows, the
// thread has left the module's code by the time the wait returns: a module
// may be unloaded right after it joined its threads.
class ThreadObject final : public KernelObject {
 public:
  ThreadObject(ThreadStartRoutine start, void* argument, bool suspended)
      : start_(start), argument_(argument), resumed_(true, !suspended) {}

  bool Start(unsigned stackSize) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0) pthread_attr_setstacksize(&attributes, stackSize);
    const bool started = pthread_create(&system_, &attributes, &ThreadObject::Run, this) == 0;
    pthread_attr_destroy(&attributes);
    return started;
  }

  DWORD Wait(DWORD milliseconds) override {
    const DWORD result = ended_.Wait(milliseconds);
    if (result == WAIT_OBJECT_0) Join();
    return result;
  }

  void CloseHandleClaim() override {
    {
      std::lock_guard lock(joinLock_);
      if (!joined_) pthread_detach(system_);
      joined_ = true;
    }
    DropClaim();
  }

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
  void Join() {
    std::lock_guard lock(joinLock_);
    if (!joined_) pthread_join(system_, nullptr);
    joined_ = true;
  }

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
  pthread_t system_{};
  std::mutex joinLock_;
  bool joined_ = false;
};

}  // namespace

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, ThreadStartRoutine start, void* argument,
                              unsigned flags, unsigned* threadId) {
  if (security != nullptr || start == nullptr) return 0;
  auto* thread = new (std::nothrow) ThreadObject(start, argument, (flags & CREATE_SUSPENDED) != 0);
  if (thread == nullptr) return 0;

  if (!thread->Start(stackSize)) {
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
