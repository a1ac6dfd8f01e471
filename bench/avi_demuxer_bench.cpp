// The AVI index build over a million idx1 entries, and packet reading next
// to plain sequential reads of the same file in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/avi/avi_demuxer.h"
#include "engine/avi/win32_file_reader.h"
#include "platform/memory.h"
#include "platform/wide_string.h"
#include "tests/support/memory_file_reader.h"

namespace {

std::string Le32(unsigned long v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string Chunk(const std::string& id, const std::string& payload) {
  return id + Le32(static_cast<unsigned long>(payload.size())) + payload + (payload.size() % 2 ? "\0" : "");
}

std::string List(const std::string& id, const std::string& type, const std::string& children) {
  return id + Le32(static_cast<unsigned long>(children.size() + 4)) + type + children;
}

// One video stream of `chunks` chunks of `chunkSize` bytes with its idx1.
std::string MakeFile(int chunks, int chunkSize) {
  const std::string avih = Le32(40000) + std::string(12, '\0') + Le32(static_cast<unsigned long>(chunks)) + Le32(0) +
                           Le32(1) + std::string(28, '\0');
  const std::string strh = "vids" + std::string(16, '\0') + Le32(1) + Le32(25) + std::string(28, '\0');
  const std::string strf = Le32(40) + Le32(320) + Le32(240) + std::string(2, '\x01') + std::string(2, '\x18') + "MPG1" +
                           std::string(20, '\0');
  const std::string hdrl = List("LIST", "hdrl", Chunk("avih", avih) + List("LIST", "strl", Chunk("strh", strh) + Chunk("strf", strf)));
  std::string movi;
  std::string idx1;
  const std::string payload(static_cast<std::size_t>(chunkSize), '\x42');
  movi.reserve(static_cast<std::size_t>(chunks) * (chunkSize + 8));
  idx1.reserve(static_cast<std::size_t>(chunks) * 16);
  for (int i = 0; i < chunks; ++i) {
    idx1 += "00dc" + Le32(0x10) + Le32(static_cast<unsigned long>(movi.size() + 4)) + Le32(static_cast<unsigned long>(chunkSize));
    movi += Chunk("00dc", payload);
  }
  return List("RIFF", "AVI ", hdrl + List("LIST", "movi", movi) + Chunk("idx1", idx1));
}

struct Opened {
  explicit Opened(const std::string& bytes) : reader(new MemoryFileReader(bytes)) {
    reader->AddRef();
    demuxer = CreateMorvaDemuxerAvi(reader);
    demuxer->AddRef();
    ok = demuxer->Open(u"bench.avi") == S_OK;
  }
  ~Opened() {
    demuxer->Release();
    reader->Release();
  }
  MemoryFileReader* reader;
  IMorvaDemuxer* demuxer;
  bool ok;
};

void BM_IndexBuildFromIdx1(benchmark::State& state) {
  const std::string file = MakeFile(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) {
    Opened opened(file);
    if (!opened.ok) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(opened.demuxer->GetDuration(TRUE));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexBuildFromIdx1)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

constexpr int kReadChunks = 2000;
constexpr int kReadChunkSize = 16384;

// The read benchmarks go through the built-in file reader over a real file
// (in the page cache after the first pass).
const std::u16string& ReadBenchFile() {
  static const std::u16string path = [] {
    const char* folder = std::getenv("TMPDIR");
    const std::string name = std::string(folder != nullptr ? folder : "/tmp") + "/morva-avi-bench.avi";
    std::ofstream(name, std::ios::binary) << MakeFile(kReadChunks, kReadChunkSize);
    std::atexit([] { std::remove(WideToUtf8(ReadBenchFile().c_str()).c_str()); });
    return Utf8ToWide(name);
  }();
  return path;
}

void BM_ReadPackets(benchmark::State& state) {
  auto* reader = new CMorvaVideoFileReader();
  // Handed on as the player hands its built-in reader.
  IMorvaDemuxer* demuxer = CreateMorvaDemuxerAvi(reader, reader);
  demuxer->AddRef();
  if (demuxer->Open(ReadBenchFile().c_str()) != S_OK) state.SkipWithError("open failed");

  for (auto _ : state) {
    demuxer->Seek(0, FALSE);
    MediaPacket packet{};
    while (demuxer->ReadPacket(&packet) == S_OK) {
      benchmark::DoNotOptimize(packet.data[0]);
      _aligned_free(packet.data);
      packet = {};
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReadChunks) * kReadChunkSize);
  demuxer->Release();
}
BENCHMARK(BM_ReadPackets)->Unit(benchmark::kMillisecond);

// The same file read straight through the same kind of reader, a chunk's
// worth at a time.
void BM_PlainSequentialReads(benchmark::State& state) {
  auto* reader = new CMorvaVideoFileReader();
  reader->AddRef();
  reader->Open(ReadBenchFile().c_str());
  BYTE* buffer = static_cast<BYTE*>(_aligned_malloc(kReadChunkSize + 8, 32));
  for (auto _ : state) {
    reader->SetPosition(0);
    while (reader->Read(buffer, kReadChunkSize + 8) > 0) benchmark::DoNotOptimize(buffer[0]);
  }
  state.SetBytesProcessed(state.iterations() * reader->GetSize());
  _aligned_free(buffer);
  reader->Release();
}
BENCHMARK(BM_PlainSequentialReads)->Unit(benchmark::kMillisecond);

}  // namespace
