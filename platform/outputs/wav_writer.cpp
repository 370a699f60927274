// The wave file writer (see wav_writer.h).
#include "platform/outputs/wav_writer.h"

#include <algorithm>

namespace {
constexpr uint32_t HeaderBytes = 44;
// The largest count of sound bytes a header holds.
constexpr uint32_t MostDataBytes = 0xFFFFFFFFu - 36;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}

void Header(uint8_t* h, uint32_t rate, uint16_t channels, uint32_t dataBytes) {
  std::copy_n("RIFF", 4, h);
  Put32(h + 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, channels);
  Put32(h + 24, rate);
  Put32(h + 28, rate * channels * 2);
  Put16(h + 32, static_cast<uint16_t>(channels * 2));
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, dataBytes);
}
}  // namespace

bool WavWriter::Open(const std::string& path, uint32_t rate, uint16_t channels, std::string& error) {
  if (!file_.Open(path, error)) return false;
  rate_ = rate;
  channels_ = channels;
  frames_ = 0;
  uint8_t h[HeaderBytes];
  // A pipe or a device takes the header once, before the sound: it counts
  // as many bytes as a header can, as streamed wave files do.
  Header(h, rate, channels, file_.Direct() ? MostDataBytes : 0);
  file_.Write(h, HeaderBytes);  // a failure shows at Close
  return true;
}

bool WavWriter::Write(const int16_t* samples, uint32_t frames) {
  if (!file_.IsOpen() || file_.Failed()) return false;
  if (frames == 0) return true;
  // The file is little-endian, as is every machine this runs on.
  const std::size_t count = static_cast<std::size_t>(frames) * channels_;
  if (!file_.Write(samples, count * sizeof(int16_t))) return false;
  frames_ += frames;
  return true;
}

bool WavWriter::WriteHeader() {
  // A wave file counts its bytes in 32 bits; a longer recording keeps the
  // largest count that fits.
  if (file_.Direct()) return true;
  const uint64_t bytes = frames_ * channels_ * 2;
  const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, MostDataBytes));
  uint8_t h[HeaderBytes];
  Header(h, rate_, channels_, dataBytes);
  return file_.WriteAt(0, h, HeaderBytes);
}

bool WavWriter::Close(std::string& error) {
  if (!file_.IsOpen()) return true;
  WriteHeader();
  return file_.Commit(error);
}

bool WavWriter::Finish() {
  if (!file_.IsOpen()) return false;
  WriteHeader();
  return file_.CloseStream();
}
