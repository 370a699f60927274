// What every fuzz target shares: archive images built in memory, a file in
// memory that the archive reader and the module loader open by path, the
// one-time set-up of the demo's modules, and the running of one input with
// the program's end caught and its blocks given back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"

// An entry as it is to be stored: plain, or run-length packed.
struct ImageEntry {
  std::string name;
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  bool packed = false;
};

// "BIG" and the entries one after the other in the archive layout.
std::vector<uint8_t> ArchiveImage(const std::vector<ImageEntry>& entries);
// The entry bytes stored twice: "G.<ext>" packed (only when the plain bytes
// and their packing each fit the 64000-byte decode block), then "F.<ext>"
// plain and last, so that a read past its end runs into the end of the file.
std::vector<uint8_t> LoaderImage(const uint8_t* data, std::size_t size, const std::string& extension);
// True when LoaderImage stored the packed copy.
bool LoaderImageHasPacked(const uint8_t* data, std::size_t size);

// A file held in memory, reached through a path; rewritten for every input.
class MemoryFile {
 public:
  MemoryFile();
  void Write(const uint8_t* data, std::size_t size);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Opens the image as the demo's archive; false when the reader refuses it.
bool OpenImage(const std::vector<uint8_t>& image);

// The demo's modules prepared once on a headless host: random generator,
// glyph table, effect and fill tables; with graphics the mode is set with
// both off-screen buffers; with sound the sound system is started on the
// host's (virtual) audio output.
struct StartUp {
  bool graphics = false;
  bool sound = false;
};
void StartOnce(StartUp what);
HeadlessHost& FuzzHost();

// Runs one input: a DemoEnd (the program's end: a run-time error, Fail) is
// caught and answered false; afterwards the archive is closed and every
// block granted during the input is given back.
template <class Fn> bool RunInput(Fn&& fn);

// A fault the sanitizers cannot see: the fuzzer reports it as a crash.
[[noreturn]] void Fault(const char* what);
#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) Fault(#cond); \
  } while (0)

// Small deterministic choices drawn from the input (read sizes and the like).
class Choices {
 public:
  Choices(const uint8_t* data, std::size_t size);
  uint32_t Next(uint32_t below);  // 0 .. below-1 (0 when below is 0)

 private:
  uint64_t state_;
};

// ---- implementation of the template ----
#include "data/archive.h"
#include "data/memory.h"
#include "data/program_end.h"

template <class Fn> bool RunInput(Fn&& fn) {
  const uint64_t mark = BlockRequests();
  bool ended = false;
  try {
    fn();
  } catch (const DemoEnd&) {
    ended = true;
  }
  CloseArchive();
  ReleaseBlocksSince(mark);
  return !ended;
}
