// A host file reader over stdio that counts its reads, references and
// QueryInterface calls, to show that the library reads through the host's
// reader and asks it for nothing else. It records the thread of each call
// and can be told to fail reads.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/morvavid.h"
#include "platform/com.h"

class HostFileReader final : public IMorvaVideoFileReader {
 public:
  ~HostFileReader();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override {
    ++queries_;
    return E_NOTIMPL;
  }
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Open(const WCHAR* path) override;
  void STDMETHODCALLTYPE Close() override;
  int STDMETHODCALLTYPE Read(void* buffer, int bytes) override;
  LONGLONG STDMETHODCALLTYPE SetPosition(LONGLONG offset) override;
  LONGLONG STDMETHODCALLTYPE GetPosition() override;
  LONGLONG STDMETHODCALLTYPE GetSize() override;

  LONG References() const { return references_.load(); }
  long Reads() const { return reads_.load(); }
  long Queries() const { return queries_.load(); }
  // Whether a file is open now.
  bool IsOpen() const { return open_.load(); }
  // Read number `n` (counted from 1) returns 0; with `forGood`, every read
  // from it on.
  void FailRead(long n, bool forGood = false);
  // The reads that returned 0 because they were told to.
  long FailedReads() const { return failedReads_.load(); }
  // The thread of every call but AddRef, Release and QueryInterface.
  std::vector<std::thread::id> CallThreads();

 private:
  void RecordThread();

  std::atomic<LONG> references_{0};
  std::atomic<long> reads_{0};
  std::atomic<long> queries_{0};
  std::atomic<bool> open_{false};
  std::atomic<long> failedRead_{0};
  std::atomic<bool> failForGood_{false};
  std::atomic<long> failedReads_{0};
  std::mutex threadsLock_;
  std::vector<std::thread::id> threads_;
  std::FILE* file_ = nullptr;
};
