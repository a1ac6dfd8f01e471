#include "engine/avi/avx_file_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/avi/avx_key_table.h"
#include "engine/base/com_references.h"

CAvxFileReader::CAvxFileReader(IMorvaVideoFileReader* inner, IMorvaSplitFileReader* innerSplit)
    : inner_(WithReference(inner)), innerSplit_(innerSplit) {}

CAvxFileReader::~CAvxFileReader() {
  inner_->Close();
  inner_->Release();
}

HRESULT CAvxFileReader::Open(const WCHAR* path) {
  Close();
  return inner_->Open(path);
}

void CAvxFileReader::Close() { inner_->Close(); }

int CAvxFileReader::Read(void* buffer, int bytes) {
  const LONGLONG position = inner_->GetPosition();
  const int got = inner_->Read(buffer, bytes);
  if (got > 0) ApplyKey(static_cast<BYTE*>(buffer), position, got);
  return got;
}

int CAvxFileReader::ReadSplit(void* first, int firstBytes, void* second, int secondBytes) {
  if (innerSplit_ == nullptr) return 0;
  const LONGLONG position = inner_->GetPosition();
  const int got = innerSplit_->ReadSplit(first, firstBytes, second, secondBytes);
  if (got <= 0) return got;
  // The first part fills before the second gets anything.
  const int inFirst = std::min(got, firstBytes);
  ApplyKey(static_cast<BYTE*>(first), position, inFirst);
  ApplyKey(static_cast<BYTE*>(second), position + firstBytes, got - inFirst);
  return got;
}

LONGLONG CAvxFileReader::SetPosition(LONGLONG offset) { return inner_->SetPosition(offset); }
LONGLONG CAvxFileReader::GetPosition() { return inner_->GetPosition(); }
LONGLONG CAvxFileReader::GetSize() { return inner_->GetSize(); }

void CAvxFileReader::ApplyKey(BYTE* data, LONGLONG position, int bytes) {
  // A host's reader may report a negative position; the key index is the
  // non-negative remainder either way, so it never leaves the table.
  int k = static_cast<int>(position % kAvxKeyTableSize);
  if (k < 0) k += kAvxKeyTableSize;
  for (int j = 0; j < bytes; ++j) {
    data[j] ^= kAvxKeyTable[k];
    k = (k + 1) % kAvxKeyTableSize;
  }
}

BOOL CAvxFileReader::IsEncipheredHeader(BYTE header[12]) {
  ApplyKey(header, 0, 12);
  return std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "AVI ", 4) == 0 ? TRUE : FALSE;
}
