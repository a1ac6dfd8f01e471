// A recursive lock and its scope guard.
#pragma once

#include "platform/sync.h"

class XCritSec {
 public:
  XCritSec() { InitializeCriticalSection(&section_); }
  ~XCritSec() { DeleteCriticalSection(&section_); }
  XCritSec(const XCritSec&) = delete;
  XCritSec& operator=(const XCritSec&) = delete;

  CRITICAL_SECTION* Section() { return &section_; }

 private:
  CRITICAL_SECTION section_;
};

class XAutoLock {
 public:
  explicit XAutoLock(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
  explicit XAutoLock(XCritSec* lock) : XAutoLock(lock->Section()) {}
  ~XAutoLock() { LeaveCriticalSection(section_); }
  XAutoLock(const XAutoLock&) = delete;
  XAutoLock& operator=(const XAutoLock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};
