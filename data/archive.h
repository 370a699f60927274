// The data archive TARVE.DAT: lookup of named entries, run-length packed
// entries and the sequential read interface every loader uses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/archive_format.h"

constexpr uint32_t DecodeBlockSize = 64000;
constexpr int32_t NothingDecoded = 2147483647;

// One open entry; owned by the loader that opened it.
struct ArchiveFile {
  uint8_t nameLength = 0;
  char name[EntryNameSize] = {};  // plain name, as found
  uint32_t filePos = 0;         // file offset of the next raw read
  int32_t bufPos = NothingDecoded;
  uint32_t plainLength = 0;
  uint32_t storedLength = 0;
  uint32_t endOffset = 0;       // file offset of the entry's last byte
  bool packed = false;
  uint8_t* decodeBlock = nullptr;  // DecodeBlockSize bytes, for every open entry
  bool isOpen = false;
};

// The one archive file, open from start-up to shutdown. Only a regular file
// is taken: OpenArchive answers false for a FIFO, a device or a folder.
bool OpenArchive(const std::string& path);
void CloseArchive();
bool ArchiveIsOpen();
// Why the last OpenArchive answered false ("Too many open files", "not a
// regular file", "not the demo's data ..."); empty after one that opened.
const std::string& ArchiveOpenProblem();

// OpenEntry's answers: EntryOpened (0) when the entry was found and its
// decode block allocated, else why not.
enum EntryOpenResult : int {
  EntryOpened = 0,
  EntryNoArchive = 1,   // no archive is open
  EntryNotFound = 2,    // no entry of that name (case-blind) in the chain
  EntryNoMemory = 3,    // no block for the decode buffer
};
int OpenEntry(ArchiveFile& f, std::string_view name);
// Delivers the next count bytes of the entry. A read of a plain entry that
// runs past the end of the archive file is a run-time error (ArchiveReadError).
void ReadEntry(ArchiveFile& f, void* dest, uint16_t count);
void CloseEntry(ArchiveFile& f);
uint32_t EntrySize(const ArchiveFile& f);

// Run-length decoding: writes at most plainLength bytes (cut at the 64000-byte
// block); never reads past the srcLength packed bytes.
void DecodeRuns(const uint8_t* src, uint32_t srcLength, uint8_t* dest, uint32_t plainLength);
