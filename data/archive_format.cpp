// The entry header's fields (see archive_format.h).
#include "data/archive_format.h"

namespace {
// Joining single bytes makes the result independent of the machine's byte order and of the
// alignment of p.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

EntryHeader ReadEntryHeader(const uint8_t* header) {
  EntryHeader h;
  const uint8_t length = header[HeaderNameLengthAt];
  h.nameLength = length > EntryNameSize ? EntryNameSize : length;
  // The cast back to 8 bits undoes the modulo 256 addition: a stored 0x6B becomes 0x41, 'A', and a
  // stored 0x2A becomes 0.
  for (int i = 0; i < EntryNameSize; ++i)
    h.name[i] = static_cast<char>(static_cast<uint8_t>(header[HeaderNameAt + i] - NameScramble));
  h.plainLength = Le32(header + HeaderPlainLengthAt);
  h.storedLength = Le32(header + HeaderStoredLengthAt);
  h.endOffset = Le32(header + HeaderEndOffsetAt);
  h.packed = header[HeaderPackedAt] != 0;
  return h;
}
