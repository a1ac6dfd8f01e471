// Opens the demultiplexer or the parser over bytes in memory and collects
// its packets, for the tests of this folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/avi/avi_demuxer.h"
#include "support/memory_file_reader.h"

struct ReadPacketResult {
  HRESULT result;
  MediaPacket packet;
};

struct PacketCopy {
  int stream;
  LONGLONG entry, start, end;
  int key, last;
  std::string data;

  friend bool operator==(const PacketCopy&, const PacketCopy&) = default;
};

// Holds one reference to each object and releases them at the end.
class DemuxerHarness {
 public:
  // With `offersSplitRead` the reader is handed over with its split read,
  // as the built-in readers are; without it, it stands for a host's reader.
  explicit DemuxerHarness(std::string bytes, bool offersSplitRead = false);
  ~DemuxerHarness();
  DemuxerHarness(const DemuxerHarness&) = delete;
  DemuxerHarness& operator=(const DemuxerHarness&) = delete;

  HRESULT Open();
  CMorvaDemuxerAvi& demuxer() { return *demuxer_; }
  const CMorvaParserAvi& parser() { return demuxer_->Parser(); }
  MemoryFileReader& reader() { return *reader_; }

  // One ReadPacket into a cleared record; the caller owns the data.
  ReadPacketResult Read();
  // Every packet up to the end or the first failure (whose result is kept).
  std::vector<PacketCopy> ReadAll(HRESULT* finalResult = nullptr);

 private:
  MemoryFileReader* reader_;
  CMorvaDemuxerAvi* demuxer_;
};

const AviStreamRecord& StreamOf(DemuxerHarness& h, int n);

// One ReadPacket into a cleared record; the caller owns the data.
ReadPacketResult ReadOnePacket(IMorvaDemuxer& demuxer);
// Every packet up to the end or the first failure (whose result is kept).
std::vector<PacketCopy> ReadAllPackets(IMorvaDemuxer& demuxer, HRESULT* finalResult = nullptr);
