#include "engine/avi/avi_demuxer.h"

#include <climits>
#include <cstring>

#include "engine/avi/avi_fourcc.h"
#include "engine/avi/avi_media_type.h"
#include "kit/media/mpeg_video_syntax.h"
#include "platform/memory.h"

namespace {

constexpr std::size_t kPacketAlignment = 32;
constexpr int kChunkHeaderBytes = 8;

bool IsMpegVideo(const AviStreamRecord& record) {
  return record.Is(kAviVideo) && IsMpegVideoFourcc(record.VideoFormat().biCompression);
}

}  // namespace

IMorvaDemuxer* CreateMorvaDemuxerAvi(IMorvaVideoFileReader* reader, IMorvaSplitFileReader* split) {
  return new (std::nothrow) CMorvaDemuxerAvi(reader, split);
}

CMorvaDemuxerAvi::CMorvaDemuxerAvi(IMorvaVideoFileReader* reader, IMorvaSplitFileReader* split)
    : parser_(reader, split) {}

HRESULT CMorvaDemuxerAvi::NonDelegatingQueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (AnswerInterface(iid, IID_IMorvaDemuxer, static_cast<IMorvaDemuxer*>(this), out)) return S_OK;
  return XUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CMorvaDemuxerAvi::Open(const WCHAR* path) {
  const HRESULT opened = parser_.Open(path);
  if (FAILED(opened)) return opened;
  // One cursor per stream, and no more than these.
  if (parser_.StreamCount() > kMaxStreams || !HasIndexEntries()) return E_FAIL;
  return opened;
}

bool CMorvaDemuxerAvi::HasIndexEntries() const {
  for (int s = 0; s < parser_.StreamCount(); ++s) {
    if (parser_.Stream(s).EntryCount() > 0) return true;
  }
  return false;
}

HRESULT CMorvaDemuxerAvi::Close() {
  if (parser_.Reader() == nullptr) return E_POINTER;
  parser_.Reader()->Close();
  return S_OK;
}

HRESULT CMorvaDemuxerAvi::GetInfo(VideoInfo* info) {
  for (int s = 0; s < parser_.StreamCount(); ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    if (record.Is(kAviVideo)) {
      const BITMAPINFOHEADER bitmap = record.VideoFormat();
      info->width = bitmap.biWidth;
      info->height = bitmap.biHeight;
      info->rate = record.header.dwRate;
      info->scale = record.header.dwScale;
    } else if (record.Is(kAviAudio)) {
      const WAVEFORMATEX wave = record.AudioFormat();
      info->audioSamplesPerSecond = wave.nSamplesPerSec;
      info->audioChannels = wave.nChannels;
    }
  }
  info->duration = GetDuration(FALSE);
  info->frameCount = GetDuration(TRUE);
  return S_OK;
}

HRESULT CMorvaDemuxerAvi::GetMediaType(int stream, AM_MEDIA_TYPE* type) {
  if (stream < 0) return E_FAIL;
  if (stream >= parser_.StreamCount()) {
    *type = {};
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = 1;
    return S_FALSE;
  }
  return FillAviMediaType(parser_.Stream(stream), type);
}

int CMorvaDemuxerAvi::GetStreamCount() { return parser_.StreamCount(); }

bool CMorvaDemuxerAvi::IsSingleChunkText(const AviStreamRecord& record) {
  return record.Is(kAviText) && record.EntryCount() == 1;
}

ULONGLONG CMorvaDemuxerAvi::NextPosition(const AviStreamRecord& record, std::size_t n) {
  return n + 1 < record.EntryCount() ? record.index[n + 1].Position() : record.totalBytes;
}

// The next chunk in file order; a lone text chunk (a title, say) goes first.
int CMorvaDemuxerAvi::ChooseStream() const {
  int chosen = -1;
  ULONGLONG lowest = 0;
  const int streams = std::min(parser_.StreamCount(), kMaxStreams);
  for (int s = 0; s < streams; ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    const auto cursor = static_cast<std::size_t>(cursors_[s]);
    if (cursor >= record.EntryCount()) continue;
    if (IsSingleChunkText(record)) return s;
    const auto offset = static_cast<ULONGLONG>(record.index[cursor].offset);
    if (chosen < 0 || offset < lowest) {
      chosen = s;
      lowest = offset;
    }
  }
  return chosen;
}

HRESULT CMorvaDemuxerAvi::CheckChunkHeader(int stream, std::size_t n, DWORD id, DWORD size) const {
  if (id == 0 || StreamNumberOfChunkId(id) != stream) return E_FAIL;
  const AviStreamRecord& record = parser_.Stream(stream);
  const ULONGLONG expected = NextPosition(record, n) - record.index[n].Position();
  return CMorvaParserAvi::AlignAudioSize(size, record) == expected ? S_OK : E_FAIL;
}

HRESULT CMorvaDemuxerAvi::ReadPayloadSize(int stream, const AviIndexEntry& entry, std::size_t n, DWORD* size) {
  *size = entry.size;
  if (!entry.ChecksHeader()) return S_OK;
  DWORD header[2] = {};
  if (parser_.Reader()->Read(header, sizeof header) != static_cast<int>(sizeof header)) return kReadFault;
  *size = header[1];
  return CheckChunkHeader(stream, n, header[0], header[1]);
}

// Written so that no offset, however large, overflows the test.
bool CMorvaDemuxerAvi::FitsInFile(LONGLONG offset, LONGLONG header, DWORD size) const {
  return size <= INT_MAX && offset <= parser_.FileSize() - header - static_cast<LONGLONG>(size);
}

HRESULT CMorvaDemuxerAvi::ReadBlock(std::size_t bytes, BYTE** data) {
  auto* block = static_cast<BYTE*>(_aligned_malloc(bytes, kPacketAlignment));
  if (block == nullptr) return E_OUTOFMEMORY;
  if (parser_.Reader()->Read(block, static_cast<int>(bytes)) != static_cast<int>(bytes)) {
    _aligned_free(block);
    return kReadFault;
  }
  *data = block;
  return S_OK;
}

// Where the header's size must equal the index's (every stream whose sizes
// are not rounded to an audio block), that size tells how much the chunk
// holds, and one read takes it whole.
HRESULT CMorvaDemuxerAvi::ReadWholeChunk(int stream, std::size_t n, BYTE** data, DWORD* size) {
  const AviIndexEntry& entry = parser_.Stream(stream).index[n];
  *size = entry.size;
  if (!FitsInFile(entry.offset, 8, entry.size)) return E_FAIL;
  auto* block = static_cast<BYTE*>(_aligned_malloc(entry.size, kPacketAlignment));
  if (block == nullptr) return E_OUTOFMEMORY;
  DWORD header[2] = {};
  HRESULT result = ReadHeaderAndPayload(header, block, entry.size);
  if (SUCCEEDED(result)) result = CheckChunkHeader(stream, n, header[0], header[1]);
  if (FAILED(result)) {
    _aligned_free(block);
    return result;
  }
  *data = block;
  return S_OK;
}

// A split read puts the payload straight in its block. A host's reader
// fills the chunk buffer instead, and the payload is copied from there (a
// copy between two buffers costs less than moving it down within one).
HRESULT CMorvaDemuxerAvi::ReadHeaderAndPayload(DWORD header[2], BYTE* payload, DWORD bytes) {
  const int total = kChunkHeaderBytes + static_cast<int>(bytes);
  IMorvaSplitFileReader* split = parser_.SplitReader();
  if (split != nullptr) {
    return split->ReadSplit(header, kChunkHeaderBytes, payload, static_cast<int>(bytes)) == total ? S_OK : kReadFault;
  }
  const auto wanted = static_cast<std::size_t>(total);
  if (chunkBuffer_.size() < wanted && !chunkBuffer_.Allocate(wanted)) return E_OUTOFMEMORY;
  if (parser_.Reader()->Read(chunkBuffer_.data(), total) != total) return kReadFault;
  std::memcpy(header, chunkBuffer_.data(), kChunkHeaderBytes);
  std::memcpy(payload, chunkBuffer_.data() + kChunkHeaderBytes, bytes);
  return S_OK;
}

HRESULT CMorvaDemuxerAvi::ReadPayload(int stream, std::size_t n, BYTE** data, DWORD* size) {
  const AviStreamRecord& record = parser_.Stream(stream);
  const AviIndexEntry& entry = record.index[n];
  const bool exactSizes = !record.Is(kAviAudio) || record.AudioFormat().nBlockAlign == 1;
  if (entry.ChecksHeader() && exactSizes && entry.size <= INT_MAX - 8) return ReadWholeChunk(stream, n, data, size);
  const HRESULT sized = ReadPayloadSize(stream, entry, n, size);
  if (FAILED(sized)) return sized;
  // A payload larger than the rest of the file cannot be read; it is
  // refused before its block is allocated.
  if (!FitsInFile(entry.offset, entry.ChecksHeader() ? 8 : 0, *size)) return E_FAIL;
  return ReadBlock(*size, data);
}

HRESULT CMorvaDemuxerAvi::ReadChunk(int stream, std::size_t n, BYTE** data, DWORD* size) {
  const LONGLONG offset = parser_.Stream(stream).index[n].offset;
  if (offset != readerPosition_) parser_.Reader()->SetPosition(offset);
  readerPosition_ = -1;
  return ReadPayload(stream, n, data, size);
}

// A read that fails is made once more from the chunk's start. A chunk that
// cannot be read either time is lost, as a damaged one is; a second such
// chunk in a row means the reader has failed, and stays for the next call.
HRESULT CMorvaDemuxerAvi::ReadEntry(int stream, std::size_t n, BYTE** data, DWORD* size) {
  // An offset that no reader can seek to would leave the read where the
  // last one ended.
  if (parser_.Stream(stream).index[n].offset < 0) return E_FAIL;
  HRESULT result = ReadChunk(stream, n, data, size);
  if (result == kReadFault) result = ReadChunk(stream, n, data, size);
  if (result != kReadFault) {
    unreadableChunks_ = 0;
    return result;
  }
  return ++unreadableChunks_ > 1 ? kReadFault : E_FAIL;
}

HRESULT CMorvaDemuxerAvi::ReadPacket(MediaPacket* packet) {
  if (packet == nullptr) return E_POINTER;
  const int stream = ChooseStream();
  if (stream < 0) {
    packet->stream = -1;
    return S_FALSE;
  }

  const AviStreamRecord& record = parser_.Stream(stream);
  const auto n = static_cast<std::size_t>(cursors_[stream]);
  const AviIndexEntry& entry = record.index[n];
  DWORD size = 0;
  BYTE* data = nullptr;
  const HRESULT read = ReadEntry(stream, n, &data, &size);
  // The reader or the memory failed: the entry is tried again next time.
  if (read == kReadFault || read == E_OUTOFMEMORY) return E_FAIL;
  if (SUCCEEDED(read)) {
    readerPosition_ = entry.offset + (entry.ChecksHeader() ? 8 : 0) + static_cast<LONGLONG>(size);
  } else {
    // A chunk that does not hold what the index says is the stream's lost
    // packet: it comes without data, and the stream goes on after it.
    size = 0;
  }

  const bool last = n + 1 >= record.EntryCount();
  packet->stream = stream;
  packet->entry = static_cast<LONGLONG>(n);
  packet->start = CMorvaParserAvi::GetEntryTime(static_cast<DWORD>(n), record, entry.Position());
  packet->end = CMorvaParserAvi::GetEntryTime(static_cast<DWORD>(n + 1), record, NextPosition(record, n));
  packet->size = static_cast<int>(size);
  packet->key = entry.IsKey() ? 1 : 0;
  packet->last = last ? 1 : 0;
  packet->data = data;
  ++cursors_[stream];
  return S_OK;
}

HRESULT CMorvaDemuxerAvi::Seek(LONGLONG position, BOOL byFrame) {
  if (!byFrame) return SeekToTime(position);
  for (int s = 0; s < parser_.StreamCount(); ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    if (!record.Is(kAviVideo)) continue;
    return SeekToTime(CMorvaParserAvi::GetEntryTime(static_cast<DWORD>(position), record, 0));
  }
  return E_FAIL;
}

// Resumes at the lowest file position among the streams' key entries for
// `time`; every stream continues with its first chunk at or after it.
HRESULT CMorvaDemuxerAvi::SeekToTime(LONGLONG time) {
  for (LONG& cursor : cursors_) cursor = 0;
  readerPosition_ = -1;
  unreadableChunks_ = 0;
  IMorvaVideoFileReader* reader = parser_.Reader();
  if (reader != nullptr) reader->SetPosition(0);
  if (time <= 0) return S_OK;

  const int streams = std::min(parser_.StreamCount(), kMaxStreams);
  ULONGLONG restart = LLONG_MAX;
  for (int s = 0; s < streams; ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    const LONG k = CMorvaParserAvi::FindKeyEntryAtTime(time, record);
    const LONGLONG offset = k >= 0 ? record.index[static_cast<std::size_t>(k)].offset : parser_.FileSize();
    if (!IsSingleChunkText(record) && static_cast<ULONGLONG>(offset) <= restart) restart = static_cast<ULONGLONG>(offset);
  }
  restart = std::min(restart, OpenGroupRestart(time));
  // A stream with no entry from the restart on replays from entry 0; the player drops what ends before the seek point.
  for (int s = 0; s < streams; ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    for (std::size_t i = 0; i < record.EntryCount(); ++i) {
      if (static_cast<ULONGLONG>(record.index[i].offset) >= restart) {
        cursors_[s] = static_cast<LONG>(i);
        break;
      }
    }
  }
  return S_OK;
}

BYTE* CMorvaDemuxerAvi::ReadEntryCopy(int stream, std::size_t n, DWORD* size) {
  if (parser_.Stream(stream).index[n].offset < 0) return nullptr;
  BYTE* data = nullptr;
  return SUCCEEDED(ReadChunk(stream, n, &data, size)) ? data : nullptr;
}

// The picture shown in entry n's place comes out with packet n + 1 (the
// MPEG-1 decoder holds each reference picture back until the next one).
// When the entries from the key entry before n up to n + 1 hold B pictures
// alone after a key picture that opens an open group, that picture is one
// of the group's leading B pictures, which refer to the previous group's
// last reference picture: decoding must start at the previous group's key
// entry. (libavcodec skips such B pictures after a flush; in a closed group
// they refer to their own key picture alone.) Reads a few chunks: the key
// entry's and those after it up to the first that is not B pictures alone.
ULONGLONG CMorvaDemuxerAvi::OpenGroupRestart(LONGLONG time) {
  ULONGLONG restart = LLONG_MAX;
  if (parser_.Reader() == nullptr) return restart;
  const int streams = std::min(parser_.StreamCount(), kMaxStreams);
  for (int s = 0; s < streams; ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    if (!IsMpegVideo(record) || record.EntryCount() < 2) continue;
    const LONG target = CMorvaParserAvi::FindEntryAtTime(record, time);
    const LONG key = CMorvaParserAvi::FindKeyEntryAtTime(time, record);
    // The last picture comes from the drain: a reference picture.
    if (key <= 0 || target < key || static_cast<std::size_t>(target) + 1 >= record.EntryCount()) continue;
    bool leading = true;
    for (auto n = static_cast<std::size_t>(key) + 1; leading && n <= static_cast<std::size_t>(target) + 1; ++n) {
      DWORD size = 0;
      BYTE* data = ReadEntryCopy(s, n, &size);
      leading = data != nullptr && HoldsOnlyBPictures(data, size);
      _aligned_free(data);
    }
    if (!leading) continue;
    DWORD size = 0;
    BYTE* data = ReadEntryCopy(s, static_cast<std::size_t>(key), &size);
    const bool open = data != nullptr && OpensOpenGroup(data, size);
    _aligned_free(data);
    if (!open) continue;
    LONG previous = key - 1;
    while (previous > 0 && !record.index[static_cast<std::size_t>(previous)].IsKey()) --previous;
    const LONGLONG offset = record.index[static_cast<std::size_t>(previous)].offset;
    if (offset >= 0) restart = std::min(restart, static_cast<ULONGLONG>(offset));
  }
  return restart;
}

LONGLONG CMorvaDemuxerAvi::GetDuration(BOOL inFrames) {
  if (inFrames) return parser_.GetVideoFrameCount();
  const AviMainHeader& main = parser_.MainHeader();
  LONGLONG longest = 0;
  for (int s = 0; s < parser_.StreamCount() && static_cast<DWORD>(s) < main.dwStreams; ++s) {
    const AviStreamRecord& record = parser_.Stream(s);
    longest = std::max(longest, CMorvaParserAvi::GetEntryTime(static_cast<DWORD>(record.EntryCount()), record,
                                                              record.totalBytes));
  }
  if (longest != 0) return longest;
  return static_cast<LONGLONG>(static_cast<ULONGLONG>(main.dwTotalFrames) * main.dwMicroSecPerFrame * 10);
}
