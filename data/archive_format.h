// The layout of TARVE.DAT: "BIG", then the entries one after another, each a
// 26-byte header followed by its data. The header's fields are read in one
// place (ReadEntryHeader) by the demo's reader and the in-memory index.
#pragma once
#include <cstdint>

constexpr char ArchiveMagic[3] = {'B', 'I', 'G'};
constexpr uint32_t ArchiveMagicSize = sizeof ArchiveMagic;  // the first header follows it

// Stored entry names are the plain characters plus this amount, modulo 256.
constexpr uint8_t NameScramble = 0x2A;
constexpr int EntryNameSize = 12;

// Byte offsets within an entry header; the numbers are little-endian.
constexpr uint32_t HeaderNameLengthAt = 0;    // 1 byte
constexpr uint32_t HeaderNameAt = 1;          // EntryNameSize scrambled characters
constexpr uint32_t HeaderPlainLengthAt = 13;  // 4 bytes: the entry's plain length
constexpr uint32_t HeaderStoredLengthAt = 17; // 4 bytes: the packed length, 0 when stored plain
constexpr uint32_t HeaderEndOffsetAt = 21;    // 4 bytes: archive offset of the entry's last byte
constexpr uint32_t HeaderPackedAt = 25;       // 1 byte: non-zero when run-length packed
constexpr uint32_t EntryHeaderSize = 26;
static_assert(HeaderNameAt + EntryNameSize == HeaderPlainLengthAt);
static_assert(HeaderPackedAt + 1 == EntryHeaderSize);

struct EntryHeader {
  uint8_t nameLength = 0;            // as stored, cut to EntryNameSize
  char name[EntryNameSize] = {};     // unscrambled, all twelve characters
  uint32_t plainLength = 0;
  uint32_t storedLength = 0;
  uint32_t endOffset = 0;
  bool packed = false;
};

// The fields of the EntryHeaderSize bytes at `header`.
EntryHeader ReadEntryHeader(const uint8_t* header);
