// Building every stream's index, from the OpenDML indexes when each stream
// has one, else from the legacy idx1 chunk.
#include <cstddef>

#include "engine/avi/avi_fourcc.h"
#include "engine/avi/avi_parser.h"

namespace {

// Offsets within the blocks as the parser keeps them (chunk id and size
// first).
constexpr std::size_t kSuperEntriesInUse = 8 + 4;
constexpr std::size_t kSuperFirstEntry = 8 + 24;
constexpr std::size_t kSuperEntrySize = 16;
constexpr std::size_t kStdHeaderSize = 32;
constexpr std::size_t kStdEntriesInUse = 12;
constexpr std::size_t kStdBaseOffset = 20;
constexpr std::size_t kStdEntrySize = 8;
constexpr std::size_t kIdx1EntrySize = 16;
constexpr DWORD kStdNotKeyFrame = 0x80000000u;
constexpr DWORD kIdx1KeyFrame = 0x10;

template <class Value>
Value Load(const BYTE* bytes) {
  Value value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

struct Idx1Entry {
  DWORD ckid;
  DWORD dwFlags;
  DWORD dwChunkOffset;
  DWORD dwChunkLength;
};

Idx1Entry Idx1At(const OwnedArray<BYTE>& idx1, std::size_t n) {
  return Load<Idx1Entry>(idx1.data() + 8 + n * kIdx1EntrySize);
}

ULONGLONG PackPosition(ULONGLONG position, bool key, bool checkHeader) {
  return (position << 2) | (key ? AviIndexEntry::kKey : 0) | (checkHeader ? AviIndexEntry::kCheckHeader : 0);
}

DWORD SuperEntriesInUse(const AviStreamRecord& record) {
  if (record.superIndex.size() < kSuperEntriesInUse + 4) return 0;
  return Load<DWORD>(record.superIndex.data() + kSuperEntriesInUse);
}

}  // namespace

void CMorvaParserAvi::ResetIndex() {
  for (std::size_t s = 0; s < streams_.size() && s < mainHeader_.dwStreams; ++s) {
    streams_[s]->index.Reset();
    streams_[s]->totalBytes = 0;
  }
}

HRESULT CMorvaParserAvi::BuildIndex() {
  ResetIndex();
  const HRESULT built = EveryStreamHasSuperIndex() ? BuildFromSuperIndexes() : BuildFromIdx1();
  if (FAILED(built)) ResetIndex();
  ReleaseIndexBlocks();
  return built;
}

bool CMorvaParserAvi::EveryStreamHasSuperIndex() const {
  for (std::size_t s = 0; s < streams_.size() && s < mainHeader_.dwStreams; ++s) {
    if (SuperEntriesInUse(*streams_[s]) == 0) return false;
  }
  return true;
}

void CMorvaParserAvi::ReleaseIndexBlocks() {
  idx1_.Reset();
  for (std::size_t s = 0; s < streams_.size(); ++s) streams_[s]->superIndex.Reset();
}

HRESULT CMorvaParserAvi::BuildFromSuperIndexes() {
  for (std::size_t s = 0; s < streams_.size() && s < mainHeader_.dwStreams; ++s) {
    const HRESULT built = BuildStreamFromSuperIndex(*streams_[s]);
    if (FAILED(built)) return built;
  }
  return S_OK;
}

HRESULT CMorvaParserAvi::BuildStreamFromSuperIndex(AviStreamRecord& record) {
  const OwnedArray<BYTE>& super = record.superIndex;
  const ULONGLONG superEntries = SuperEntriesInUse(record);
  if (kSuperFirstEntry + superEntries * kSuperEntrySize > super.size()) return E_FAIL;
  auto superOffset = [&](ULONGLONG n) { return Load<ULONGLONG>(super.data() + kSuperFirstEntry + n * kSuperEntrySize); };
  auto superSize = [&](ULONGLONG n) { return Load<DWORD>(super.data() + kSuperFirstEntry + n * kSuperEntrySize + 8); };

  // First pass: only the headers of the standard indexes, to size the array.
  ULONGLONG count = 0;
  ULONGLONG indexBytes = 0;
  for (ULONGLONG n = 0; n < superEntries; ++n) {
    BYTE header[kStdHeaderSize];
    reader_->SetPosition(static_cast<LONGLONG>(superOffset(n)));
    if (reader_->Read(header, sizeof(header)) != static_cast<int>(sizeof(header))) return E_FAIL;
    const DWORD entries = Load<DWORD>(header + kStdEntriesInUse);
    // A chunk whose entries would not fit in it fails the second pass too;
    // refusing it here keeps its count from sizing the array.
    if (kStdHeaderSize + static_cast<ULONGLONG>(entries) * kStdEntrySize > superSize(n)) return E_FAIL;
    count += entries;
    // A stream's standard indexes are distinct chunks of the file, so
    // together they are no larger than it; this bounds both the array and
    // the reading of the second pass.
    indexBytes += superSize(n);
    if (indexBytes > static_cast<ULONGLONG>(fileSize_)) return E_FAIL;
  }
  if (!record.index.Allocate(static_cast<std::size_t>(count))) return E_FAIL;

  const bool checkHeaders = !idx1_.empty();
  const bool audio = record.Is(kAviAudio);
  std::size_t filled = 0;
  ULONGLONG total = 0;
  OwnedArray<BYTE> chunk;
  for (ULONGLONG n = 0; n < superEntries; ++n) {
    const DWORD chunkSize = superSize(n);
    reader_->SetPosition(static_cast<LONGLONG>(superOffset(n)));
    if (!FitsInFile(chunkSize) || !chunk.Allocate(chunkSize) || !ReadExact(chunk.data(), chunkSize)) return E_FAIL;
    const DWORD entries = Load<DWORD>(chunk.data() + kStdEntriesInUse);
    if (kStdHeaderSize + static_cast<ULONGLONG>(entries) * kStdEntrySize > chunkSize) return E_FAIL;
    // The first pass counted from the same bytes; a reader that changed
    // them in between must not overrun the array.
    if (entries > record.index.size() - filled) return E_FAIL;
    const ULONGLONG base = Load<ULONGLONG>(chunk.data() + kStdBaseOffset);
    for (DWORD e = 0; e < entries; ++e) {
      const BYTE* item = chunk.data() + kStdHeaderSize + static_cast<std::size_t>(e) * kStdEntrySize;
      const DWORD size = Load<DWORD>(item + 4);
      AviIndexEntry& entry = record.index[filled++];
      entry.size = size & ~kStdNotKeyFrame;
      // With idx1 present as well the entry starts at the chunk header.
      entry.offset = static_cast<LONGLONG>(base + Load<DWORD>(item) - (checkHeaders ? 8 : 0));
      entry.positionAndFlags = PackPosition(total, (size & kStdNotKeyFrame) == 0 || audio, checkHeaders);
      total += AlignAudioSize(entry.size, record);
    }
  }
  if (filled != record.index.size()) return E_FAIL;
  record.totalBytes = total;
  return S_OK;
}

HRESULT CMorvaParserAvi::BuildFromIdx1() {
  if (idx1_.empty()) return S_OK;
  const std::size_t entries = (idx1_.size() - 8) / kIdx1EntrySize;
  const std::size_t streams = std::min<std::size_t>(streams_.size(), mainHeader_.dwStreams);
  auto streamOf = [&](const Idx1Entry& entry) {
    const int s = StreamNumberOfChunkId(entry.ckid);
    return s >= 0 && static_cast<std::size_t>(s) < streams ? s : -1;
  };

  // idx1 offsets count from the "movi" list type, unless the first entry
  // shows that the writer stored file positions.
  ULONGLONG base = static_cast<ULONGLONG>(moviPositions_[0]) + 8;
  if (entries > 0) {
    const Idx1Entry first = Idx1At(idx1_, 0);
    if (streamOf(first) >= 0 && base < (1ULL << 32) && first.dwChunkOffset > base) {
      DWORD id = 0;
      reader_->SetPosition(static_cast<LONGLONG>(base + first.dwChunkOffset));
      if (reader_->Read(&id, 4) != 4 || id != first.ckid) base = 0;
    }
  }

  // One counting pass and one filling pass for all streams together, so the
  // work stays linear in the entries whatever the number of streams.
  OwnedArray<std::size_t> filled;
  if (!filled.Allocate(streams)) return E_FAIL;
  for (std::size_t n = 0; n < entries; ++n) {
    const int s = streamOf(Idx1At(idx1_, n));
    if (s >= 0) ++filled[static_cast<std::size_t>(s)];
  }
  for (std::size_t s = 0; s < streams; ++s) {
    if (!streams_[s]->index.Allocate(filled[s])) return E_FAIL;
    filled[s] = 0;
  }
  for (std::size_t n = 0; n < entries; ++n) {
    const Idx1Entry item = Idx1At(idx1_, n);
    const int s = streamOf(item);
    if (s < 0) continue;
    AviStreamRecord& record = *streams_[static_cast<std::size_t>(s)];
    std::size_t& count = filled[static_cast<std::size_t>(s)];
    // Entries sharing an offset with the next one carry no chunk header.
    const bool checkHeader = n + 1 == entries || Idx1At(idx1_, n + 1).dwChunkOffset != item.dwChunkOffset;
    const bool key = (item.dwFlags & kIdx1KeyFrame) != 0 || record.Is(kAviAudio) || count == 0;
    AviIndexEntry& entry = record.index[count++];
    entry.positionAndFlags = PackPosition(record.totalBytes, key, checkHeader);
    entry.offset = static_cast<LONGLONG>(base + item.dwChunkOffset);
    entry.size = item.dwChunkLength;
    record.totalBytes += AlignAudioSize(item.dwChunkLength, record);
  }
  return S_OK;
}

LONGLONG CMorvaParserAvi::GetVideoFrameCount() const {
  for (std::size_t s = 0; s < streams_.size() && s < mainHeader_.dwStreams; ++s) {
    if (streams_[s]->Is(kAviVideo)) return static_cast<LONGLONG>(streams_[s]->EntryCount());
  }
  return 0;
}
