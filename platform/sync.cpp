#include "platform/sync.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel_object.h"
#include "platform/test_hooks.h"

namespace {
std::atomic<int> blockedUntimedWaits{0};
}

int PlatformBlockedUntimedWaits() { return blockedUntimedWaits.load(); }

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }
void EnterCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_lock(&section->mutex); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_unlock(&section->mutex); }

void EventObject::Set() {
  std::lock_guard lock(mutex_);
  signalled_ = true;
  if (manualReset_) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void EventObject::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

DWORD EventObject::Wait(DWORD milliseconds) {
  std::unique_lock lock(mutex_);
  auto isSignalled = [this] { return signalled_; };
  // A timed wait with a deadline of now would still sleep the timer slack.
  if (milliseconds == 0) {
    if (!signalled_) return WAIT_TIMEOUT;
  } else if (milliseconds == INFINITE) {
    if (!signalled_) {
      ++blockedUntimedWaits;
      changed_.wait(lock, isSignalled);
      --blockedUntimedWaits;
    }
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled)) {
    return WAIT_TIMEOUT;
  }
  if (!manualReset_) signalled_ = false;
  return WAIT_OBJECT_0;
}

KernelObject* AsKernelObject(HANDLE handle) { return static_cast<KernelObject*>(handle); }

HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (security != nullptr || name != nullptr) return nullptr;
  return static_cast<KernelObject*>(new (std::nothrow) EventObject(manualReset != FALSE, initialState != FALSE));
}

static EventObject* AsEvent(HANDLE handle) { return dynamic_cast<EventObject*>(AsKernelObject(handle)); }

BOOL SetEvent(HANDLE event) {
  EventObject* object = AsEvent(event);
  if (object == nullptr) return FALSE;
  object->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  EventObject* object = AsEvent(event);
  if (object == nullptr) return FALSE;
  object->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (handle == nullptr) return WAIT_FAILED;
  return AsKernelObject(handle)->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == nullptr) return FALSE;
  AsKernelObject(handle)->CloseHandleClaim();
  return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}
