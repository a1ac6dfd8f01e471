#include "engine/avi/reader_object.h"

#include "platform/sync.h"

HRESULT CReaderObject::QueryInterface(REFIID, void**) { return E_NOTIMPL; }

ULONG CReaderObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&referenceCount_)); }

ULONG CReaderObject::Release() {
  const LONG count = InterlockedDecrement(&referenceCount_);
  if (count == 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(count);
}
