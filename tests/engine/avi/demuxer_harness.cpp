#include "demuxer_harness.h"

#include "platform/memory.h"

DemuxerHarness::DemuxerHarness(std::string bytes, bool offersSplitRead)
    : reader_(new MemoryFileReader(std::move(bytes))),
      demuxer_(static_cast<CMorvaDemuxerAvi*>(CreateMorvaDemuxerAvi(reader_, offersSplitRead ? reader_ : nullptr))) {
  reader_->AddRef();
  demuxer_->AddRef();
}

DemuxerHarness::~DemuxerHarness() {
  demuxer_->Release();
  reader_->Release();
}

HRESULT DemuxerHarness::Open() { return demuxer_->Open(u"memory.avi"); }

ReadPacketResult DemuxerHarness::Read() { return ReadOnePacket(*demuxer_); }

std::vector<PacketCopy> DemuxerHarness::ReadAll(HRESULT* finalResult) { return ReadAllPackets(*demuxer_, finalResult); }

const AviStreamRecord& StreamOf(DemuxerHarness& h, int n) { return h.parser().Stream(n); }

ReadPacketResult ReadOnePacket(IMorvaDemuxer& demuxer) {
  ReadPacketResult r{};
  r.result = demuxer.ReadPacket(&r.packet);
  return r;
}

std::vector<PacketCopy> ReadAllPackets(IMorvaDemuxer& demuxer, HRESULT* finalResult) {
  std::vector<PacketCopy> packets;
  for (;;) {
    ReadPacketResult r = ReadOnePacket(demuxer);
    if (r.result != S_OK) {
      if (finalResult != nullptr) *finalResult = r.result;
      return packets;
    }
    const MediaPacket& p = r.packet;
    packets.push_back({p.stream, p.entry, p.start, p.end, p.key, p.last,
                       std::string(reinterpret_cast<const char*>(p.data), static_cast<std::size_t>(p.size))});
    _aligned_free(p.data);
  }
}
