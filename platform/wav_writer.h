// Writes interleaved 16-bit PCM sound to a RIFF wave file as it comes; the
// lengths in the header are filled in when the file is closed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, uint32_t rate, uint16_t channels);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(const int16_t* samples, uint32_t frames);
  // False when a write failed on the way.
  bool Close();
  uint64_t Frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint64_t frames_ = 0;
  bool failed_ = false;
};
