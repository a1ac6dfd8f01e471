#include "avi_test_streams.h"

namespace {

std::string Payload(int size, int seed) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(seed * 31 + i);
  return bytes;
}

}  // namespace

AviTestStream TestVideo(int count, int size, int keyEvery) {
  AviTestStream s;
  s.format = BitmapFormat(32, 16, MAKEFOURCC('M', 'P', 'G', '1'));
  s.chunkId = "00dc";
  for (int i = 0; i < count; ++i) {
    s.chunks.push_back(Payload(size, i));
    s.keys.push_back(i % keyEvery == 0);
  }
  return s;
}

AviTestStream TestAudio(const std::vector<int>& sizes, WORD blockAlign, const std::string& chunkId) {
  AviTestStream s;
  s.type = MAKEFOURCC('a', 'u', 'd', 's');
  // Time counts blocks: rate / scale blocks per second.
  s.scale = blockAlign;
  s.rate = 11025u * blockAlign;
  s.format = WaveFormat(1, 2, 11025, blockAlign, 16);
  s.chunkId = chunkId;
  int seed = 100;
  for (int size : sizes) s.chunks.push_back(Payload(size, seed++));
  return s;
}

AviTestStream TestText(int count, const std::string& chunkId) {
  AviTestStream s;
  s.type = MAKEFOURCC('t', 'x', 't', 's');
  s.chunkId = chunkId;
  for (int i = 0; i < count; ++i) s.chunks.push_back("title " + std::to_string(i));
  return s;
}
