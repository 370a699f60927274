/*
 * Builds an archive image in memory, entry after entry. BuildArchive tries PackRuns on each entry
 * small enough for the decode block, keeps the smaller form, and writes a header whose end offset
 * leads to the next one. EntryEnd holds the size limit for both BuildArchive and ArchiveFits.
 * BuildArchive does not call ValidEntryName: it cuts a long name to twelve characters.
 */
#include "data/archive_writer.h"

#include <stdexcept>

#include "data/archive.h"
#include "data/archive_format.h"

std::vector<uint8_t> PackRuns(const uint8_t* data, std::size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length / 2 + 16);
  std::size_t i = 0;
  while (i < length) {
    uint8_t v = data[i];
    // A run stops at 63 because 0xC0 + 63 = 0xFF is the largest count byte. 100 zeros become 0xFF
    // 0x00 0xE5 0x00, runs of 63 and 37.
    std::size_t n = 1;
    while (i + n < length && data[i + n] == v && n < 63) ++n;
    // Values above 0xC0 would look like count bytes, so even a single 0xD0 is written as the run
    // 0xC1 0xD0.
    if (n == 1 && v <= 0xC0) {
      out.push_back(v);  // a plain literal
    } else if (n == 2 && v <= 0xC0) {
      out.push_back(v);  // two literals cost the same as a run
      out.push_back(v);
    } else {
      out.push_back(static_cast<uint8_t>(0xC0 + n));
      out.push_back(v);
    }
    i += n;
  }
  return out;
}

bool ValidEntryName(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  std::size_t dot = name.find('.');
  std::size_t base = dot == std::string::npos ? name.size() : dot;
  if (base == 0 || base > 8) return false;
  if (dot != std::string::npos) {
    if (name.find('.', dot + 1) != std::string::npos) return false;
    if (name.size() - dot - 1 > 3) return false;
  }
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-' || c == '!' || c == '~' || c == '$';
    if (!ok) return false;
  }
  return true;
}

namespace {

// The offset just past an entry of `stored` bytes of data that begins at
// `start`; false when its last byte lies beyond the 32-bit end offset.
bool EntryEnd(uint64_t start, uint64_t stored, uint64_t& next) {
  const uint64_t limit = uint64_t{0xFFFFFFFFu} + 1;
  // Testing both values first keeps the 64-bit sum below from overflowing.
  if (start > limit || stored > limit) return false;
  next = start + EntryHeaderSize + stored;
  return next <= limit;
}

}  // namespace

bool ArchiveFits(const std::vector<uint64_t>& storedSizes) {
  uint64_t at = ArchiveMagicSize;
  // EntryEnd takes its start by value, so at can also receive the result and move to the following
  // header.
  for (uint64_t stored : storedSizes)
    if (!EntryEnd(at, stored, at)) return false;
  return true;
}

static void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveInput>& entries) {
  std::vector<uint8_t> out(ArchiveMagic, ArchiveMagic + ArchiveMagicSize);
  for (const ArchiveInput& e : entries) {
    std::vector<uint8_t> packed;
    bool usePacked = false;
    if (e.data.size() <= DecodeBlockSize) {
      packed = PackRuns(e.data.data(), e.data.size());
      // On equal size the plain form wins, so an empty entry is stored plain.
      usePacked = packed.size() < e.data.size();
    }
    const std::vector<uint8_t>& body = usePacked ? packed : e.data;
    uint64_t next = 0;
    if (!EntryEnd(out.size(), body.size(), next))
      throw std::length_error("the archive would be larger than its 32-bit offsets reach (4 GiB) at entry " + e.name);
    // The fields in the order of their offsets (archive_format.h).
    const std::size_t nameLength = e.name.size() > EntryNameSize ? EntryNameSize : e.name.size();
    out.push_back(static_cast<uint8_t>(nameLength));
    // Unused places hold 0 before scrambling and so are stored as 0x2A.
    for (std::size_t i = 0; i < EntryNameSize; ++i) {
      char c = i < nameLength ? e.name[i] : 0;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + NameScramble));
    }
    PutLe32(out, static_cast<uint32_t>(e.data.size()));
    PutLe32(out, static_cast<uint32_t>(usePacked ? packed.size() : 0));
    // 100 stored bytes at offset 3 give next = 3 + 26 + 100 = 129 and end offset 128; an empty
    // entry ends on its header's last byte.
    PutLe32(out, static_cast<uint32_t>(next - 1));
    out.push_back(usePacked ? 1 : 0);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}
