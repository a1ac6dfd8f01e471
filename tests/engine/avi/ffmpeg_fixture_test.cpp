// The demultiplexer against an independent reading of the same files:
// ffprobe's packets, per stream, in count, size, key flag and payload.
#include <gtest/gtest.h>

#include <map>

#include "demuxer_harness.h"
#include "engine/avi/win32_file_reader.h"
#include "engine/base/media_type.h"
#include "platform/memory.h"
#include "platform/wide_string.h"
#include "support/avi_fixtures.h"
#include "support/avx_encipher.h"

namespace {

struct StreamPackets {
  std::vector<std::string> data;
  std::vector<bool> keys;
};

// ffmpeg drops empty chunks (its muxer writes a few into audio streams);
// the demultiplexer delivers every index entry, so those are left out here.
std::map<int, StreamPackets> ByStream(const std::vector<PacketCopy>& packets) {
  std::map<int, StreamPackets> streams;
  for (const auto& p : packets) {
    if (p.data.empty()) continue;
    streams[p.stream].data.push_back(p.data);
    streams[p.stream].keys.push_back(p.key != 0);
  }
  return streams;
}

std::map<int, StreamPackets> ByStream(const std::vector<ProbedPacket>& packets) {
  std::map<int, StreamPackets> streams;
  for (const auto& p : packets) {
    streams[p.stream].data.push_back(p.data);
    streams[p.stream].keys.push_back(p.key);
  }
  return streams;
}

void ExpectSamePackets(const std::map<int, StreamPackets>& ours, const std::map<int, StreamPackets>& probed) {
  ASSERT_EQ(ours.size(), probed.size());
  for (const auto& [stream, expected] : probed) {
    SCOPED_TRACE("stream " + std::to_string(stream));
    const StreamPackets& got = ours.at(stream);
    ASSERT_EQ(got.data.size(), expected.data.size());
    for (std::size_t i = 0; i < got.data.size(); ++i) {
      EXPECT_EQ(got.data[i].size(), expected.data[i].size()) << "packet " << i;
      EXPECT_TRUE(got.data[i] == expected.data[i]) << "payload of packet " << i;
      EXPECT_EQ(got.keys[i], expected.keys[i]) << "key flag of packet " << i;
    }
  }
}

class FfmpegFixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FfmpegFixtureTest, PacketsEqualWhatFfprobeReads) {
  DemuxerHarness h(ReadWholeFile(AviFixturePath(GetParam())));
  ASSERT_EQ(h.Open(), S_OK);
  ASSERT_EQ(h.demuxer().Seek(0, FALSE), S_OK);
  HRESULT end = S_OK;
  const auto packets = h.ReadAll(&end);
  EXPECT_EQ(end, S_FALSE);
  ExpectSamePackets(ByStream(packets), ByStream(ProbedPackets(GetParam())));
}

// Through a host's reader and through the split read alike.
TEST_P(FfmpegFixtureTest, EncipheredVariantReadsLikeThePlainFile) {
  const std::string plain = ReadWholeFile(AviFixturePath(GetParam()));
  DemuxerHarness p(plain);
  ASSERT_EQ(p.Open(), S_OK);
  const auto a = p.ReadAll();
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split read" : "host reader");
    DemuxerHarness e(EncipherAvx(plain), split);
    ASSERT_EQ(e.Open(), S_OK);
    const auto b = e.ReadAll();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].stream, b[i].stream);
      EXPECT_EQ(a[i].start, b[i].start);
      EXPECT_TRUE(a[i].data == b[i].data) << i;
    }
  }
}

// Timestamps rise per stream and every stream's last packet says so.
TEST_P(FfmpegFixtureTest, TimesFollowTheIndexAndTheLastPacketIsMarked) {
  DemuxerHarness h(ReadWholeFile(AviFixturePath(GetParam())));
  ASSERT_EQ(h.Open(), S_OK);
  const auto packets = h.ReadAll();
  std::map<int, const PacketCopy*> previous;
  for (const auto& p : packets) {
    if (previous.count(p.stream) != 0) {
      EXPECT_EQ(previous[p.stream]->end, p.start);
      EXPECT_EQ(previous[p.stream]->entry + 1, p.entry);
      EXPECT_EQ(previous[p.stream]->last, 0);
    }
    previous[p.stream] = &p;
  }
  LONGLONG longest = 0;
  for (const auto& [stream, p] : previous) {
    EXPECT_EQ(p->last, 1);
    longest = std::max(longest, p->end);
  }
  EXPECT_EQ(h.demuxer().GetDuration(FALSE), longest);
}

INSTANTIATE_TEST_SUITE_P(Files, FfmpegFixtureTest, ::testing::ValuesIn(AviFixtureNames()));

TEST(FfmpegFixtureInfoTest, DescribesTheMpeg1AndLayerTwoFile) {
  DemuxerHarness h(ReadWholeFile(AviFixturePath("mpeg1_mp2")));
  ASSERT_EQ(h.Open(), S_OK);
  VideoInfo info{};
  ASSERT_EQ(h.demuxer().GetInfo(&info), S_OK);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_EQ(info.rate * 1.0 / info.scale, 25.0);
  EXPECT_EQ(info.audioSamplesPerSecond, 44100u);
  EXPECT_EQ(info.audioChannels, 2u);
  EXPECT_EQ(info.frameCount, 25);
  EXPECT_NEAR(static_cast<double>(info.duration), 10000000.0, 300000.0);

  AM_MEDIA_TYPE video{}, audio{};
  ASSERT_EQ(h.demuxer().GetMediaType(0, &video), S_OK);
  ASSERT_EQ(h.demuxer().GetMediaType(1, &audio), S_OK);
  GUID mpg1, mp2;
  MakeFourCCGuid(&mpg1, MAKEFOURCC('M', 'P', 'G', '1'));
  MakeFourCCGuid(&mp2, 0x50);
  EXPECT_EQ(video.subtype, mpg1);
  EXPECT_EQ(audio.subtype, mp2);
  EXPECT_EQ(audio.formattype, FORMAT_WaveFormatEx);
  VIDEOINFOHEADER vih;
  ASSERT_GE(video.cbFormat, sizeof(vih));
  std::memcpy(&vih, video.pbFormat, sizeof(vih));
  EXPECT_EQ(vih.AvgTimePerFrame, 400000);
  EXPECT_EQ(vih.bmiHeader.biWidth, 64);
  MediaTypeFree(&video);
  MediaTypeFree(&audio);
}

TEST(FfmpegFixtureInfoTest, OpensThroughTheBuiltInFileReader) {
  auto* reader = new CMorvaVideoFileReader();
  IMorvaDemuxer* demuxer = CreateMorvaDemuxerAvi(reader, reader);
  demuxer->AddRef();
  ASSERT_EQ(demuxer->Open(Utf8ToWide(AviFixturePath("video_only")).c_str()), S_OK);
  EXPECT_EQ(demuxer->GetStreamCount(), 1);
  MediaPacket packet{};
  ASSERT_EQ(demuxer->ReadPacket(&packet), S_OK);
  EXPECT_EQ(packet.key, 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(packet.data) % 32, 0u);
  _aligned_free(packet.data);
  EXPECT_EQ(demuxer->Close(), S_OK);
  EXPECT_EQ(demuxer->Release(), 0u);
}

}  // namespace
