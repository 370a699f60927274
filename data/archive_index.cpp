/*
 * Lists and unpacks the entries of an archive held whole in memory. IndexArchive follows the
 * header chain and records where each entry's data lies; ExtractEntry uses such a record, with the
 * same image, to produce the plain bytes. When the chain proves damaged, the entries listed before
 * that point stay in out.
 */
#include "data/archive_index.h"

#include <cstring>

#include "data/archive.h"
#include "data/archive_format.h"

bool IndexArchive(const std::vector<uint8_t>& image, std::vector<IndexedEntry>& out, std::string& error) {
  out.clear();
  if (image.size() < ArchiveMagicSize || std::memcmp(image.data(), ArchiveMagic, ArchiveMagicSize) != 0) {
    error = "not an archive (no \"BIG\" at the start)";
    return false;
  }
  const uint64_t size = image.size();
  uint64_t pos = ArchiveMagicSize;
  while (pos < size) {
    if (size - pos < EntryHeaderSize) {
      error = "entry header at offset " + std::to_string(pos) + " is cut short";
      return false;
    }
    const EntryHeader h = ReadEntryHeader(image.data() + pos);
    IndexedEntry e;
    e.name.assign(h.name, h.nameLength);
    e.plainLength = h.plainLength;
    e.storedLength = h.storedLength;
    // Held in 64 bits so that adding one to 0xFFFFFFFF does not wrap to 0.
    const uint64_t endOffset = h.endOffset;
    e.packed = h.packed;
    e.dataOffset = static_cast<uint32_t>(pos + EntryHeaderSize);
    if (endOffset + 1 <= pos) {
      error = "entry '" + e.name + "' has an end offset before its start";
      return false;
    }
    // In a 100-byte image, an entry at 3 with end offset 128 is still listed, with dataLength 100
    // - 3 - 26 = 71.
    const uint64_t dataEnd = endOffset + 1 < size ? endOffset + 1 : size;
    e.dataLength = dataEnd > pos + EntryHeaderSize ? static_cast<uint32_t>(dataEnd - pos - EntryHeaderSize) : 0;
    out.push_back(e);
    pos = endOffset + 1;
  }
  return true;
}

bool ExtractEntry(const std::vector<uint8_t>& image, const IndexedEntry& e, std::vector<uint8_t>& out,
                  std::string& error) {
  out.clear();
  const uint8_t* data = image.data() + e.dataOffset;
  if (!e.packed) {
    if (e.dataLength < e.plainLength) {
      error = "entry '" + e.name + "' is cut short";
      return false;
    }
    out.assign(data, data + e.plainLength);
    return true;
  }
  if (e.plainLength > DecodeBlockSize || e.storedLength > DecodeBlockSize || e.dataLength < e.storedLength) {
    error = "packed entry '" + e.name + "' is damaged";
    return false;
  }
  // Pre-filled with zeros, so runs that yield too few bytes leave zeros at the end.
  out.assign(e.plainLength, 0);
  DecodeRuns(data, e.storedLength, out.data(), e.plainLength);
  return true;
}
