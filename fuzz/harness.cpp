/*
 * Builds archive images in memory, puts them behind a path the archive reader can open, and
 * supplies the host and the pseudo-random choices. An input's bytes go through LoaderImage and
 * ArchiveImage into a vector, which OpenImage writes to one reused memory file before opening it.
 * StartOnce has to run before FuzzHost and before the first RunInput, since what it sets up stays
 * for the whole process.
 */
#include "harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "control/demo.h"
#include "control/setup_menu.h"
#include "control/sound.h"
#include "data/archive_writer.h"
#include "video/screen.h"

namespace {

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

HeadlessHost* g_host = nullptr;
MemoryFile* g_archive = nullptr;

}  // namespace

std::vector<uint8_t> ArchiveImage(const std::vector<ImageEntry>& entries) {
  std::vector<uint8_t> out = {'B', 'I', 'G'};
  for (const ImageEntry& e : entries) {
    std::vector<uint8_t> packedBytes;
    const uint8_t* body = e.data;
    std::size_t bodySize = e.size;
    if (e.packed) {
      packedBytes = PackRuns(e.data, e.size);
      body = packedBytes.data();
      bodySize = packedBytes.size();
    }
    const std::size_t start = out.size();
    const std::size_t n = e.name.size() > 12 ? 12 : e.name.size();
    out.push_back(static_cast<uint8_t>(n));
    for (std::size_t i = 0; i < 12; ++i)
      out.push_back(static_cast<uint8_t>((i < n ? static_cast<uint8_t>(e.name[i]) : 0) + NameScramble));
    PutLe32(out, static_cast<uint32_t>(e.size));
    PutLe32(out, static_cast<uint32_t>(bodySize));
    // The last field is the position of the body's final byte: the header takes 26 bytes, so an
    // entry starting at 3 with a 10-byte body ends at 3 + 26 + 10 - 1 = 38.
    PutLe32(out, static_cast<uint32_t>(start + 26 + bodySize - 1));
    out.push_back(e.packed ? 1 : 0);
    out.insert(out.end(), body, body + bodySize);
  }
  return out;
}

bool LoaderImageHasPacked(const uint8_t* data, std::size_t size) {
  return size <= DecodeBlockSize && PackRuns(data, size).size() <= DecodeBlockSize;
}

std::vector<uint8_t> LoaderImage(const uint8_t* data, std::size_t size, const std::string& extension) {
  std::vector<ImageEntry> entries;
  if (LoaderImageHasPacked(data, size)) entries.push_back({"G." + extension, data, size, true});
  entries.push_back({"F." + extension, data, size, false});
  return ArchiveImage(entries);
}

MemoryFile::MemoryFile() {
  fd_ = memfd_create("tarve-fuzz", 0);
  if (fd_ < 0) Fault("memfd_create failed");
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

void MemoryFile::Write(const uint8_t* data, std::size_t size) {
  // Emptying the file first keeps a shorter image from ending in bytes of the previous one.
  if (ftruncate(fd_, 0) != 0) Fault("ftruncate failed");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    // Zero counts as failure too, or the loop would never advance.
    if (n <= 0) Fault("pwrite failed");
    done += static_cast<std::size_t>(n);
  }
}

bool OpenImage(const std::vector<uint8_t>& image) {
  if (g_archive == nullptr) g_archive = new MemoryFile;
  g_archive->Write(image);
  return OpenArchive(g_archive->Path());
}

void StartOnce(StartUp what) {
  static bool done = false;
  // Only the first call's settings take effect.
  if (done) return;
  done = true;
  HeadlessSettings settings;
  settings.captureText = true;
  g_host = new HeadlessHost(settings);
  SetHost(g_host);
  PrepareModules();
  if (what.graphics) {
    if (!InitGraphics(3)) Fault("no graphics");
    SetRetraceWait(false);
  }
  if (what.sound) {
    PreselectSound(SoundSetup::Device);
    if (!InitSound(SoundChannels)) Fault("no sound");
  }
}

HeadlessHost& FuzzHost() {
  if (g_host == nullptr) Fault("StartOnce was not called");
  return *g_host;
}

void Fault(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

Choices::Choices(const uint8_t* data, std::size_t size) : state_(0x9E3779B97F4A7C15ull ^ size) {
  // The step limits the seed to 64 bytes at most: 1000 bytes give a step of 16 and 63 bytes read.
  for (std::size_t i = 0; i < size; i += 1 + size / 64) state_ = (state_ ^ data[i]) * 0x100000001B3ull;
}

uint32_t Choices::Next(uint32_t below) {
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  // The low bits of this generator repeat with short periods, so the upper 31 are used.
  return below == 0 ? 0 : static_cast<uint32_t>((state_ >> 33) % below);
}
