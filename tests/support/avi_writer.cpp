#include "support/avi_writer.h"

#include <algorithm>
#include <cstring>

namespace {

std::string LittleEndian(unsigned long long value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

struct PlacedChunk {
  int stream;
  int number;
};

// Chunk rounds in file order: run n of every stream, then n + 1.
std::vector<PlacedChunk> Interleave(const std::vector<AviTestStream>& streams) {
  std::vector<PlacedChunk> order;
  std::size_t rounds = 0;
  for (const auto& s : streams) rounds = std::max(rounds, (s.chunks.size() + s.run - 1) / s.run);
  for (std::size_t n = 0; n < rounds; ++n) {
    for (std::size_t s = 0; s < streams.size(); ++s) {
      const std::size_t end = std::min((n + 1) * streams[s].run, streams[s].chunks.size());
      for (std::size_t c = n * streams[s].run; c < end; ++c) {
        order.push_back({static_cast<int>(s), static_cast<int>(c)});
      }
    }
  }
  return order;
}

bool IsKey(const AviTestStream& s, int n) { return static_cast<std::size_t>(n) >= s.keys.size() || s.keys[n]; }

class Writer {
 public:
  Writer(const std::vector<AviTestStream>& streams, const AviTestLayout& layout)
      : streams_(streams), layout_(layout), order_(Interleave(streams)) {
    const std::size_t segments = static_cast<std::size_t>(layout.extensions) + 1;
    for (std::size_t i = 0; i < order_.size(); ++i) segmentOf_.push_back(i * segments / std::max<std::size_t>(order_.size(), 1));
  }

  AviTestFile Write() {
    // The layout does not depend on the offsets written into it, so a first
    // pass finds every position and a second writes them.
    AviTestFile file = Pass();
    file = Pass();
    return file;
  }

 private:
  AviTestFile Pass() {
    AviTestFile file;
    file.chunkPositions.assign(streams_.size(), {});
    const std::size_t segments = static_cast<std::size_t>(layout_.extensions) + 1;
    std::string out;
    for (std::size_t seg = 0; seg < segments; ++seg) {
      const long long riffStart = static_cast<long long>(out.size());
      std::string body = seg == 0 ? Headers() : std::string();
      const long long moviStart = riffStart + 12 + static_cast<long long>(body.size());
      file.moviPositions.push_back(moviStart);
      std::string movi;
      std::vector<std::vector<std::pair<long long, int>>> payloads(streams_.size());
      for (std::size_t i = 0; i < order_.size(); ++i) {
        if (segmentOf_[i] != seg) continue;
        const PlacedChunk& c = order_[i];
        const long long position = moviStart + 12 + static_cast<long long>(movi.size());
        file.chunkPositions[c.stream].push_back(position);
        payloads[c.stream].push_back({position + 8, c.number});
        movi += AviChunk(streams_[c.stream].chunkId, streams_[c.stream].chunks[c.number]);
      }
      if (layout_.superIndexes) {
        for (std::size_t s = 0; s < streams_.size(); ++s) {
          const long long position = moviStart + 12 + static_cast<long long>(movi.size());
          std::string ix = StandardIndex(static_cast<int>(s), payloads[s], moviStart);
          stdIndexes_.resize(streams_.size());
          if (stdIndexes_[s].size() <= seg) stdIndexes_[s].resize(seg + 1);
          stdIndexes_[s][seg] = {position, static_cast<unsigned long>(ix.size())};
          movi += ix;
        }
      }
      body += AviList("LIST", "movi", movi);
      if (seg == 0 && layout_.idx1 != AviTestIdx1::kNone) body += Idx1(file, moviStart);
      out += AviList("RIFF", seg == 0 ? "AVI " : "AVIX", body);
    }
    file.bytes = out;
    return file;
  }

  std::string Headers() const {
    std::string hdrl = AviChunk("avih", MainHeader());
    for (std::size_t s = 0; s < streams_.size(); ++s) hdrl += StreamList(static_cast<int>(s));
    return AviList("LIST", "hdrl", hdrl);
  }

  std::string MainHeader() const {
    const unsigned long declared =
        layout_.declaredStreams < 0 ? streams_.size() : static_cast<unsigned long>(layout_.declaredStreams);
    std::string h = U32(layout_.microSecPerFrame) + U32(0) + U32(0) + U32(0x10) + U32(layout_.totalFrames) + U32(0) +
                    U32(declared) + U32(0) + U32(0) + U32(0);
    return h + std::string(16, '\0');
  }

  std::string StreamList(int s) const {
    const AviTestStream& st = streams_[s];
    std::string strh = U32(st.type) + U32(0) + U32(0) + U16(0) + U16(0) + U32(0) + U32(st.scale) + U32(st.rate) +
                       U32(0) + U32(static_cast<unsigned long>(st.chunks.size())) + U32(st.suggestedBufferSize) +
                       U32(0) + U32(0) + std::string(8, '\0');
    std::string strl = AviChunk("strh", strh);
    if (!st.format.empty()) strl += AviChunk("strf", st.format);
    if (!st.name.empty()) strl += AviChunk("strn", st.name);
    if (layout_.superIndexes) strl += AviChunk("indx", SuperIndex(s));
    return AviList("LIST", "strl", strl);
  }

  std::string SuperIndex(int s) const {
    const std::size_t segments = static_cast<std::size_t>(layout_.extensions) + 1;
    std::string indx = U16(4) + std::string(1, '\0') + std::string(1, '\0') + U32(static_cast<unsigned long>(segments)) +
                       streams_[s].chunkId.substr(0, 4) + std::string(12, '\0');
    for (std::size_t seg = 0; seg < segments; ++seg) {
      const bool known = static_cast<std::size_t>(s) < stdIndexes_.size() && seg < stdIndexes_[s].size();
      indx += U64(known ? stdIndexes_[s][seg].first : 0) + U32(known ? stdIndexes_[s][seg].second : 0) + U32(0);
    }
    return indx;
  }

  std::string StandardIndex(int s, const std::vector<std::pair<long long, int>>& payloads, long long base) const {
    const AviTestStream& st = streams_[s];
    std::string ix = U16(2) + std::string(1, '\0') + std::string(1, '\x01') +
                     U32(static_cast<unsigned long>(payloads.size())) + st.chunkId.substr(0, 4) +
                     U64(static_cast<unsigned long long>(base)) + U32(0);
    for (const auto& [position, number] : payloads) {
      const unsigned long size = static_cast<unsigned long>(st.chunks[number].size());
      ix += U32(static_cast<unsigned long>(position - base)) + U32(size | (IsKey(st, number) ? 0 : 0x80000000ul));
    }
    char id[5] = "ix00";
    id[2] = static_cast<char>('0' + s / 10);
    id[3] = static_cast<char>('0' + s % 10);
    return AviChunk(id, ix);
  }

  std::string Idx1(const AviTestFile& file, long long moviStart) const {
    std::string idx1;
    std::vector<std::size_t> next(streams_.size(), 0);
    for (std::size_t i = 0; i < order_.size(); ++i) {
      if (segmentOf_[i] != 0) continue;
      const PlacedChunk& c = order_[i];
      const long long position = file.chunkPositions[c.stream][next[c.stream]++];
      const long long offset = layout_.idx1 == AviTestIdx1::kAbsolute ? position : position - (moviStart + 8);
      const AviTestStream& st = streams_[c.stream];
      idx1 += st.chunkId.substr(0, 4) + U32(IsKey(st, c.number) ? 0x10 : 0) + U32(static_cast<unsigned long>(offset)) +
              U32(static_cast<unsigned long>(st.chunks[c.number].size()));
    }
    return AviChunk("idx1", idx1);
  }

  const std::vector<AviTestStream>& streams_;
  const AviTestLayout& layout_;
  std::vector<PlacedChunk> order_;
  std::vector<std::size_t> segmentOf_;
  std::vector<std::vector<std::pair<long long, unsigned long>>> stdIndexes_;
};

}  // namespace

std::string U16(unsigned value) { return LittleEndian(value, 2); }
std::string U32(unsigned long value) { return LittleEndian(value, 4); }
std::string U64(unsigned long long value) { return LittleEndian(value, 8); }

std::string AviChunk(const std::string& id, const std::string& payload) {
  std::string out = id.substr(0, 4) + U32(static_cast<unsigned long>(payload.size())) + payload;
  if (payload.size() % 2 != 0) out.push_back('\0');
  return out;
}

std::string AviList(const std::string& id, const std::string& type, const std::string& children) {
  return id.substr(0, 4) + U32(static_cast<unsigned long>(children.size() + 4)) + type.substr(0, 4) + children;
}

std::string BitmapFormat(long width, long height, DWORD compression, WORD bitCount) {
  return U32(40) + U32(static_cast<unsigned long>(width)) + U32(static_cast<unsigned long>(height)) + U16(1) +
         U16(bitCount) + U32(compression) + U32(0) + U32(0) + U32(0) + U32(0) + U32(0);
}

std::string WaveFormat(WORD tag, WORD channels, DWORD samplesPerSecond, WORD blockAlign, WORD bitsPerSample,
                       bool withCbSize) {
  std::string f = U16(tag) + U16(channels) + U32(samplesPerSecond) + U32(samplesPerSecond * blockAlign) +
                  U16(blockAlign) + U16(bitsPerSample);
  return withCbSize ? f + U16(0) : f;
}

AviTestFile WriteTestAvi(const std::vector<AviTestStream>& streams, const AviTestLayout& layout) {
  return Writer(streams, layout).Write();
}
