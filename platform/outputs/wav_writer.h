// Writes interleaved 16-bit PCM sound to a RIFF wave file as it comes; the
// lengths in the header are filled in at the end. The file is made under a
// temporary name and appears under its own only when whole (OutputFile).
// To a pipe or a device (written directly) the header goes first and once,
// with the largest lengths it can hold, as a stream has no end known.
#pragma once
#include <cstdint>
#include <string>

#include "platform/outputs/output_file.h"

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Discard(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False with a message when the file cannot be made.
  bool Open(const std::string& path, uint32_t rate, uint16_t channels, std::string& error);
  bool Open(const std::string& path, uint32_t rate, uint16_t channels) {
    std::string ignored;
    return Open(path, rate, channels, ignored);
  }
  bool IsOpen() const { return file_.IsOpen(); }
  // Appends frames; false once a write has failed (nothing more is written,
  // and the header counts only the frames written whole).
  bool Write(const int16_t* samples, uint32_t frames);
  bool Failed() const { return file_.Failed(); }
  // Fills in the header and puts the file under its name; false with a
  // message (and no file left) when a write failed on the way.
  bool Close(std::string& error);
  bool Close() {
    std::string ignored;
    return Close(ignored);
  }
  // Fills in the header and closes the file, keeping it under its temporary
  // name (TempPath) for another program to read; Discard removes it.
  bool Finish();
  const std::string& TempPath() const { return file_.TempPath(); }
  void Discard() { file_.Discard(); }
  std::string FailureText() const { return file_.FailureText(); }
  uint64_t Frames() const { return frames_; }

 private:
  OutputFile file_;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint64_t frames_ = 0;  // written whole
  bool WriteHeader();
};
