#include "engine/avi/avi_parser.h"

#include <climits>

#include "engine/avi/avi_fourcc.h"
#include "engine/avi/avx_file_reader.h"
#include "engine/avi/win32_file_reader.h"

namespace {

constexpr WORD kMp3SamplesPerFrame = 1152;
// The shortest formats whose fields the engine reads.
constexpr std::size_t kMinVideoFormat = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kMinAudioFormat = 16;

bool IsPlainHeader(const BYTE header[12]) {
  DWORD id, form;
  std::memcpy(&id, header, 4);
  std::memcpy(&form, header + 8, 4);
  return id == kFourccRiff && (form == kFourccAvi || form == kFourccAvix);
}

}  // namespace

CMorvaParserAvi::CMorvaParserAvi(IMorvaVideoFileReader* reader, IMorvaSplitFileReader* split)
    : reader_(reader), split_(split) {
  if (reader_ == nullptr) {
    auto* own = new (std::nothrow) CMorvaParserAviReader();
    reader_ = own;
    split_ = own;
  }
  if (reader_ != nullptr) reader_->AddRef();
}

CMorvaParserAvi::~CMorvaParserAvi() {
  if (reader_ == nullptr) return;
  reader_->Close();
  reader_->Release();
}

HRESULT CMorvaParserAvi::Open(const WCHAR* path) {
  if (reader_ == nullptr) return E_POINTER;
  reader_->Close();
  const HRESULT opened = reader_->Open(path);
  if (FAILED(opened)) return opened;

  reader_->SetPosition(0);
  BYTE header[12] = {};
  const bool complete = reader_->Read(header, sizeof(header)) == static_cast<int>(sizeof(header));
  if (!(complete && IsPlainHeader(header))) {
    if (!CAvxFileReader::IsEncipheredHeader(header)) return E_FAIL;
    const HRESULT wrapped = UseDecipheringReader();
    if (FAILED(wrapped)) return wrapped;
  }

  reader_->SetPosition(0);
  fileSize_ = reader_->GetSize();
  if (fileSize_ <= 0) return E_FAIL;
  const HRESULT walked = ParseChunks(fileSize_);
  if (FAILED(walked)) return walked;
  if (moviPositions_.empty()) return E_FAIL;

  if (mainHeader_.dwStreams == 0 && !streams_.empty()) mainHeader_.dwStreams = static_cast<DWORD>(streams_.size());
  if (mainHeader_.dwStreams != streams_.size()) return E_FAIL;
  const HRESULT formats = CheckFormats();
  if (FAILED(formats)) return formats;
  FixMp3Timing();

  if (FAILED(BuildIndex())) ResetIndex();
  return S_OK;
}

HRESULT CMorvaParserAvi::UseDecipheringReader() {
  auto* deciphering = new (std::nothrow) CAvxFileReader(reader_, split_);
  if (deciphering == nullptr) return E_FAIL;
  deciphering->AddRef();
  reader_->Release();
  reader_ = deciphering;
  if (split_ != nullptr) split_ = deciphering;
  return S_OK;
}

// Later stages read the leading fields of every video and audio format, so
// a format too short to hold them is refused here.
HRESULT CMorvaParserAvi::CheckFormats() const {
  for (std::size_t s = 0; s < streams_.size(); ++s) {
    const AviStreamRecord& record = *streams_[s];
    if (record.Is(kAviVideo) && record.format.size() < kMinVideoFormat) return E_FAIL;
    if (record.Is(kAviAudio) && record.format.size() < kMinAudioFormat) return E_FAIL;
  }
  return S_OK;
}

// Some writers give MP3 audio a rate of one block per second; its blocks
// are frames of 1152 samples.
void CMorvaParserAvi::FixMp3Timing() {
  for (std::size_t s = 0; s < streams_.size(); ++s) {
    AviStreamRecord& record = *streams_[s];
    if (!record.Is(kAviAudio)) continue;
    const WAVEFORMATEX wave = record.AudioFormat();
    if (wave.wFormatTag == WAVE_FORMAT_MPEGLAYER3 && wave.nBlockAlign == kMp3SamplesPerFrame && record.header.dwScale == 1 &&
        record.header.dwRate != wave.nSamplesPerSec) {
      record.header.dwScale = kMp3SamplesPerFrame;
      record.header.dwRate = wave.nSamplesPerSec;
    }
  }
}

HRESULT CMorvaParserAvi::ParseChunks(LONGLONG end) { return WalkList(end, 0); }

HRESULT CMorvaParserAvi::WalkList(LONGLONG end, int depth) {
  if (depth > kMaxListDepth) return E_FAIL;
  PendingRecord pending;
  HRESULT result = S_OK;
  for (;;) {
    const LONGLONG start = reader_->GetPosition();
    if (start >= end) break;
    DWORD id = 0, size = 0;
    if (FAILED(ReadDword(&id)) || id == 0 || FAILED(ReadDword(&size))) return E_FAIL;
    const LONGLONG length = static_cast<LONGLONG>(size) + (size & 1) + 8;
    if (id == kFourccRiff || id == kFourccList) {
      DWORD type = 0;
      if (FAILED(ReadDword(&type))) return E_FAIL;
      if (type == kFourccMovi) {
        // Its chunks are reached through the indexes only.
        if (!moviPositions_.Append(start)) return E_FAIL;
      } else {
        result = WalkList(start + length, depth + 1);
      }
    } else {
      result = ReadChunkPayload(id, size, pending);
    }
    if (result != S_OK) return result;
    reader_->SetPosition(start + length);
  }
  if (pending && !streams_.Append(std::move(pending))) return E_FAIL;
  return S_OK;
}

HRESULT CMorvaParserAvi::ReadChunkPayload(DWORD id, DWORD size, PendingRecord& pending) {
  if (id == kFourccAvih) return ReadMainHeader();
  if (id == kFourccDmlh) {
    DWORD totalFrames = 0;
    return ReadDword(&totalFrames);
  }
  if (id == kFourccIdx1) return ReadChunkCopy(idx1_, id, size);
  if (id != kFourccStrh && id != kFourccStrf && id != kFourccStrn && id != kFourccIndx) return S_OK;

  if (!pending) {
    pending.reset(new (std::nothrow) AviStreamRecord());
    if (!pending) return E_FAIL;
  }
  AviStreamRecord& record = *pending;
  if (id == kFourccStrh) {
    record.header = {};
    return ReadExact(&record.header, sizeof(record.header)) ? S_OK : E_FAIL;
  }
  if (id == kFourccStrf) return ReadBlock(record.format, size);
  if (id == kFourccIndx) return ReadChunkCopy(record.superIndex, id, size);
  if (!FitsInFile(size) || !record.name.Allocate(size)) return E_FAIL;
  return ReadExact(record.name.data(), size) ? S_OK : E_FAIL;
}

HRESULT CMorvaParserAvi::ReadBlock(OwnedArray<BYTE>& block, DWORD size) {
  if (!FitsInFile(size) || !block.Allocate(size)) return E_FAIL;
  return ReadExact(block.data(), size) ? S_OK : E_FAIL;
}

// The chunk as a whole: its id and size, then its payload.
HRESULT CMorvaParserAvi::ReadChunkCopy(OwnedArray<BYTE>& block, DWORD id, DWORD size) {
  if (!FitsInFile(size) || !block.Allocate(static_cast<std::size_t>(size) + 8)) return E_FAIL;
  std::memcpy(block.data(), &id, 4);
  std::memcpy(block.data() + 4, &size, 4);
  return ReadExact(block.data() + 8, size) ? S_OK : E_FAIL;
}

// A payload larger than what is left of the file could only be a short
// read; refusing it first keeps a tiny file from causing a huge allocation.
bool CMorvaParserAvi::FitsInFile(ULONGLONG bytes) {
  const LONGLONG position = reader_->GetPosition();
  return position >= 0 && position <= fileSize_ && bytes <= static_cast<ULONGLONG>(fileSize_ - position);
}

bool CMorvaParserAvi::ReadExact(void* buffer, ULONGLONG bytes) {
  auto* out = static_cast<BYTE*>(buffer);
  while (bytes > 0) {
    const int part = static_cast<int>(std::min<ULONGLONG>(bytes, INT_MAX));
    if (reader_->Read(out, part) != part) return false;
    out += part;
    bytes -= static_cast<ULONGLONG>(part);
  }
  return true;
}

HRESULT CMorvaParserAvi::ReadDword(DWORD* out) {
  *out = 0;
  if (reader_ == nullptr) return E_POINTER;
  return reader_->Read(out, 4) == 4 ? S_OK : E_FAIL;
}

HRESULT CMorvaParserAvi::ReadMainHeader() {
  mainHeader_ = {};
  if (reader_ == nullptr) return E_POINTER;
  return reader_->Read(&mainHeader_, sizeof(mainHeader_)) == static_cast<int>(sizeof(mainHeader_)) ? S_OK : E_FAIL;
}

DWORD CMorvaParserAvi::AlignAudioSize(DWORD size, const AviStreamRecord& record) {
  if (!record.Is(kAviAudio)) return size;
  const DWORD align = record.AudioFormat().nBlockAlign;
  if (align == 0) return 0;
  return (size + align - 1) / align * align;
}
