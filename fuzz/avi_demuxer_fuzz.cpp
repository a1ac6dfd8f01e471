// Opens arbitrary bytes as an AVI file, plain or enciphered, and reads every
// packet, seeking now and then, to find crashes, hangs and reads outside a
// buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/avi/avi_demuxer.h"
#include "engine/avi/avx_file_reader.h"
#include "platform/memory.h"
#include "tests/support/memory_file_reader.h"

namespace {

// Enough to read any small file whole, with room for the seeks.
constexpr int kMaxReads = 4096;

void ReadEverything(IMorvaDemuxer* demuxer, std::uint8_t seekPattern) {
  VideoInfo info{};
  demuxer->GetInfo(&info);
  for (int s = -1; s <= demuxer->GetStreamCount(); ++s) {
    AM_MEDIA_TYPE type{};
    demuxer->GetMediaType(s, &type);
    if (type.cbFormat != 0) CoTaskMemFree(type.pbFormat);
  }
  demuxer->Seek(0, FALSE);
  const LONGLONG duration = demuxer->GetDuration(FALSE);
  for (int n = 0; n < kMaxReads; ++n) {
    MediaPacket packet{};
    const HRESULT result = demuxer->ReadPacket(&packet);
    _aligned_free(packet.data);
    if (result == S_FALSE) break;
    if (n % 7 == 3 && (seekPattern & (1u << (n % 8))) != 0) {
      if ((seekPattern & 1u) != 0) {
        demuxer->Seek(n / 2, TRUE);
      } else {
        demuxer->Seek(duration / (n + 1), FALSE);
      }
    }
  }
}

}  // namespace

// The first byte steers the run: its top bit enciphers the rest, so that
// the same seeds reach the deciphering reader; the next one has the reader
// offer the split read, as the built-in readers do; the others choose the
// seeks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 0x80) != 0) {
    CAvxFileReader::ApplyKey(reinterpret_cast<BYTE*>(file.data()), 0, static_cast<int>(file.size()));
  }
  auto* reader = new MemoryFileReader(std::move(file));
  reader->AddRef();
  IMorvaDemuxer* demuxer = CreateMorvaDemuxerAvi(reader, (data[0] & 0x40) != 0 ? reader : nullptr);
  demuxer->AddRef();
  if (demuxer->Open(u"fuzz.avi") == S_OK) ReadEverything(demuxer, data[0] & 0x3F);
  demuxer->Release();
  reader->Release();
  return 0;
}
