// What a HANDLE points at inside the platform layer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/win_types.h"

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WAIT_OBJECT_0 once signalled, WAIT_TIMEOUT after `milliseconds`.
  virtual DWORD Wait(DWORD milliseconds) = 0;
  // Closing drops the handle's claim; the object may live on while in use.
  virtual void CloseHandleClaim() { delete this; }
};

class EventObject final : public KernelObject {
 public:
  EventObject(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}

  void Set();
  void Reset();
  DWORD Wait(DWORD milliseconds) override;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool signalled_;
};

KernelObject* AsKernelObject(HANDLE handle);
