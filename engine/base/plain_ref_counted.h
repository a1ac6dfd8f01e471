// The plain interlocked reference count of the library's own file readers
// and sound outputs, whose interfaces have no identifier to answer.
#pragma once

#include <atomic>

#include "platform/win_types.h"

template <class Interface>
class PlainRefCounted : public Interface {
 public:
  PlainRefCounted() = default;
  virtual ~PlainRefCounted() = default;
  PlainRefCounted(const PlainRefCounted&) = delete;
  PlainRefCounted& operator=(const PlainRefCounted&) = delete;

  // The out pointer is left as it is.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*iid*/, void** /*out*/) override { return E_NOTIMPL; }

  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }

  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = --count_;
    if (left == 0) {
      delete this;
      return 0;
    }
    return static_cast<ULONG>(left);
  }

 private:
  // A new object is owned by nobody until its first AddRef.
  std::atomic<LONG> count_{0};
};
