#include "engine/avi/split_file_reader.h"

HRESULT AnswerSplitFileReader(IMorvaSplitFileReader* self, REFIID iid, void** out) {
  if (out == nullptr || !IsEqualGUID(iid, IID_IMorvaSplitFileReader)) return E_NOTIMPL;
  *out = self;
  self->AddRef();
  return S_OK;
}

IMorvaSplitFileReader* QuerySplitFileReader(IMorvaVideoFileReader* reader) {
  if (reader == nullptr) return nullptr;
  void* split = nullptr;
  // A host's answer other than S_OK with an interface means no.
  if (reader->QueryInterface(IID_IMorvaSplitFileReader, &split) != S_OK) return nullptr;
  return static_cast<IMorvaSplitFileReader*>(split);
}
