#include "jpeg_test_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/psnr.h"
#include "support/temp_file.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<DecodedPicture> ParsePnm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  DecodedPicture picture;
  in >> magic >> picture.width >> picture.height >> picture.maxValue;
  if (!in || (magic != "P5" && magic != "P6")) return std::nullopt;
  in.get();
  picture.channels = magic == "P5" ? 1 : 3;
  const size_t count = static_cast<size_t>(picture.width) * picture.height * picture.channels;
  const int bytesPerSample = picture.maxValue > 255 ? 2 : 1;
  std::string raw(count * bytesPerSample, '\0');
  in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
  if (static_cast<size_t>(in.gcount()) != raw.size()) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + i * bytesPerSample;
    picture.samples.push_back(bytesPerSample == 2 ? (p[0] << 8) | p[1] : p[0]);
  }
  return picture;
}

}  // namespace

std::optional<DecodedPicture> DecodeWithDjpeg(const std::vector<uint8_t>& jpeg, bool grayscale) {
  TempFile input(Bytes(jpeg), ".jpg");
  TempFile output("", ".pnm");
  const std::string command = std::string("djpeg ") + (grayscale ? "-grayscale " : "") + "-pnm -outfile " +
                              output.path() + " " + input.path() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  const auto data = ReadFile(output.path());
  return data ? ParsePnm(*data) : std::nullopt;
}

std::optional<DecodedPicture> DecodeWithFfmpeg(const std::vector<uint8_t>& jpeg, const std::string& pixelFormat,
                                               int width, int height, int channels) {
  TempFile input(Bytes(jpeg), ".jpg");
  TempFile output("", ".raw");
  const std::string command = "ffmpeg -v error -y -f jpeg_pipe -i " + input.path() + " -f rawvideo -pix_fmt " +
                              pixelFormat + " " + output.path() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  const auto data = ReadFile(output.path());
  if (!data) return std::nullopt;
  const bool wide = pixelFormat.find("16") != std::string::npos || pixelFormat.find("48") != std::string::npos;
  const size_t count = static_cast<size_t>(width) * height * channels;
  if (data->size() != count * (wide ? 2 : 1)) return std::nullopt;
  DecodedPicture picture{width, height, channels, wide ? 65535 : 255, {}};
  const auto* p = reinterpret_cast<const unsigned char*>(data->data());
  for (size_t i = 0; i < count; ++i) picture.samples.push_back(wide ? p[2 * i] | (p[2 * i + 1] << 8) : p[i]);
  return picture;
}

std::vector<uint8_t> TestPlane(int width, int height, int seed) {
  std::vector<uint8_t> plane(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double value = 128 + 70 * std::sin((x + 3 * seed) / (9.0 + seed)) * std::cos(y / (7.0 + seed)) +
                           30 * std::sin((x + y) / 23.0) + ((x * 7 + y * 13 + seed) % 5) - 2;
      plane[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, value))));
    }
  return plane;
}

double Psnr(const std::vector<int>& a, const std::vector<int>& b, int maxValue) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += static_cast<double>(a[i] - b[i]) * (a[i] - b[i]);
  return PsnrFromSquaredErrors(sum, a.size(), maxValue);
}

int VectorOutput::Write(const void* data, int length, int* written) {
  ++writes;
  const int taken = length < limit ? length : limit;
  const auto* bytesIn = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), bytesIn, bytesIn + taken);
  *written = taken;
  return 0;
}

int EncodeWithCoder(CJpegCoder& coder, VectorOutput& output) {
  coder.writer.Bind(&output);
  int status = coder.WriteHeader();
  if (status == 0) status = coder.WriteData();
  coder.writer.stream = nullptr;
  return status;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& stream, size_t offset, size_t count) {
  if (offset + count > stream.size()) return {};
  return std::vector<uint8_t>(stream.begin() + static_cast<long>(offset),
                              stream.begin() + static_cast<long>(offset + count));
}

std::vector<size_t> FindMarkers(const std::vector<uint8_t>& stream, uint8_t code) {
  std::vector<size_t> found;
  for (size_t i = 0; i + 1 < stream.size(); ++i)
    if (stream[i] == 0xFF && stream[i + 1] == code) found.push_back(i);
  return found;
}
