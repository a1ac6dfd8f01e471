#include "engine/base/x_unknown.h"

#include <atomic>

#include "platform/sync.h"

namespace {
std::atomic<LONG> liveObjects{0};
}

XBaseObject::XBaseObject() { ++liveObjects; }
XBaseObject::~XBaseObject() { --liveObjects; }
LONG XBaseObject::LiveObjectCount() { return liveObjects.load(); }

XUnknown::XUnknown() : owner_(&identity_) {}

HRESULT XUnknown::NonDelegatingQueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (AnswerInterface(iid, IID_IUnknown, &identity_, out)) return S_OK;
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG XUnknown::NonDelegatingAddRef() {
  const LONG count = InterlockedIncrement(&referenceCount_);
  return static_cast<ULONG>(count < 1 ? 1 : count);
}

ULONG XUnknown::NonDelegatingRelease() {
  const LONG count = InterlockedDecrement(&referenceCount_);
  if (count != 0) return static_cast<ULONG>(count < 1 ? 1 : count);
  // An AddRef and Release pair made during destruction must not destroy the
  // object a second time.
  InterlockedExchange(&referenceCount_, 1);
  delete this;
  return 0;
}
