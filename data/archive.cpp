/*
 * Keeps one archive file open and serves its named entries as sequential byte streams. OpenEntry
 * walks the chain of headers and notes where the entry's data begins; ReadEntry then takes bytes
 * straight from the file for a plain entry, or from the decode block for a packed one. Open
 * entries share the one file handle, so each keeps its own filePos and seeks before it reads.
 * Failed seeks and short reads end in a run-time error, while failures to open are returned to the
 * caller.
 */
#include "data/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "data/memory.h"
#include "data/program_end.h"
#include "data/regular_file.h"

namespace {

std::FILE* g_file = nullptr;
std::string g_path;
std::string g_openProblem;

constexpr int ReadErrorCode = 100;  // "disk read error" of the run-time library

[[noreturn]] void ReadFailure(const char* what) {
  RuntimeError(ReadErrorCode, std::string("Runtime error 100: ") + what + " in " + g_path);
}

void Seek(uint32_t pos) {
  if (g_file == nullptr || std::fseek(g_file, static_cast<long>(pos), SEEK_SET) != 0)
    ReadFailure("seek failed");
}

// Reads exactly count bytes; a short read is the run-time error.
void ReadExact(void* dest, std::size_t count) {
  if (count == 0) return;
  if (std::fread(dest, 1, count, g_file) != count) ReadFailure("read past the end of the file");
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The whole length, in 64 bits: an archive may be longer than its 32-bit
// offsets reach (the entries then lie in its first 4 GiB).
uint64_t FileLength() {
  // The position is saved and put back, so measuring does not disturb a read in progress. A failed
  // measurement counts as length 0, and the search then finds nothing.
  const off_t here = ftello(g_file);
  fseeko(g_file, 0, SEEK_END);
  const off_t end = ftello(g_file);
  fseeko(g_file, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

// The lookup: a linear scan over the entry headers, jumping by end offsets.
bool FindEntry(ArchiveFile& f, std::string_view wanted) {
  const uint64_t length = FileLength();
  uint32_t pos = ArchiveMagicSize;
  // Every jump must move forward, so a damaged chain cannot loop.
  while (pos < length) {
    uint8_t header[EntryHeaderSize];
    Seek(pos);
    if (length - pos < sizeof header) return false;  // a torn header ends the chain
    ReadExact(header, sizeof header);
    const EntryHeader h = ReadEntryHeader(header);
    f.nameLength = h.nameLength;
    std::memcpy(f.name, h.name, sizeof f.name);
    f.plainLength = h.plainLength;
    f.storedLength = h.storedLength;
    f.endOffset = h.endOffset;
    f.packed = h.packed;
    if (wanted.size() == f.nameLength) {
      bool same = true;
      for (std::size_t i = 0; i < wanted.size() && same; ++i) same = Upper(f.name[i]) == Upper(wanted[i]);
      // The header has just been read, so the file now stands at the entry's first data byte;
      // OpenEntry relies on this when it calls ftell.
      if (same) return true;
    }
    // The end offset names the last byte, so 128 puts the next header at 129. 0xFFFFFFFF is tested
    // apart because adding one would wrap it to 0.
    if (f.endOffset == 0xFFFFFFFFu || f.endOffset + 1 <= pos) return false;
    pos = f.endOffset + 1;
  }
  return false;
}

}  // namespace

bool OpenArchive(const std::string& path) {
  // Closing first means a failed open leaves no archive open, not the previous one.
  CloseArchive();
  uint64_t size = 0;
  std::FILE* file = OpenRegularFile(path, size, g_openProblem);
  if (file == nullptr) return false;
  char magic[ArchiveMagicSize];
  if (std::fread(magic, 1, sizeof magic, file) != sizeof magic || std::memcmp(magic, ArchiveMagic, sizeof magic) != 0) {
    g_openProblem = "not the demo's data (it does not begin with BIG)";
    std::fclose(file);
    return false;
  }
  g_openProblem.clear();
  g_file = file;
  g_path = path;
  return true;
}

void CloseArchive() {
  if (g_file != nullptr) std::fclose(g_file);
  g_file = nullptr;
}

bool ArchiveIsOpen() { return g_file != nullptr; }

const std::string& ArchiveOpenProblem() { return g_openProblem; }

int OpenEntry(ArchiveFile& f, std::string_view name) {
  // The reset forgets any decode block f still holds, so an entry must be closed before its
  // ArchiveFile is used again.
  f = ArchiveFile{};
  if (g_file == nullptr) return EntryNoArchive;
  if (!FindEntry(f, name)) return EntryNotFound;
  if (!GetBlock(f.decodeBlock, DecodeBlockSize)) return EntryNoMemory;
  long here = std::ftell(g_file);
  f.filePos = here < 0 ? 0 : static_cast<uint32_t>(here);
  f.bufPos = NothingDecoded;
  f.isOpen = true;
  return EntryOpened;
}

void ReadEntry(ArchiveFile& f, void* dest, uint16_t count) {
  if (!f.isOpen || g_file == nullptr || count == 0) return;
  if (!f.packed) {
    Seek(f.filePos);
    ReadExact(dest, count);
    f.filePos += count;
    return;
  }
  // bufPos serves both as the read position and, at NothingDecoded, as the mark that decoding is
  // still to come.
  if (f.bufPos == NothingDecoded) {
    // The first read decodes the whole entry at once.
    if (f.storedLength > DecodeBlockSize) ReadFailure("packed entry too long");
    Seek(f.filePos);
    uint8_t* packedBytes = nullptr;
    if (!GetBlock(packedBytes, f.storedLength)) RuntimeError(203, "Runtime error 203: heap overflow");
    ReadExact(packedBytes, f.storedLength);
    DecodeRuns(packedBytes, f.storedLength, f.decodeBlock, f.plainLength);
    FreeBlock(packedBytes, f.storedLength);
    f.filePos += f.storedLength;
    f.bufPos = 0;
  }
  const uint32_t plain = f.plainLength < DecodeBlockSize ? f.plainLength : DecodeBlockSize;
  const uint32_t pos = static_cast<uint32_t>(f.bufPos);
  // Once the position reaches plainLength, further reads leave dest untouched.
  if (pos < f.plainLength) {
    // Bytes beyond the decode block are delivered as zeros.
    uint32_t avail = pos < plain ? plain - pos : 0;
    // With plainLength 70000, pos 63900 and count 200, avail is 100: 100 bytes are copied and 100
    // zeros follow.
    uint32_t n = count < avail ? count : avail;
    std::memcpy(dest, f.decodeBlock + pos, n);
    if (n < count) std::memset(static_cast<uint8_t*>(dest) + n, 0, count - n);
    uint64_t next = static_cast<uint64_t>(pos) + count;
    // The cap stays one below NothingDecoded, so a far advanced position is not taken for an
    // undecoded entry.
    f.bufPos = next > 0x7FFFFFFEu ? 0x7FFFFFFE : static_cast<int32_t>(next);
  }
}

void CloseEntry(ArchiveFile& f) {
  // FreeBlock sets the pointer to null when it releases the block, so a second close frees
  // nothing.
  if (f.decodeBlock != nullptr) FreeBlock(f.decodeBlock, DecodeBlockSize);
  f.isOpen = false;
}

uint32_t EntrySize(const ArchiveFile& f) { return f.plainLength; }
