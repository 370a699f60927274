#include "data/archive_writer.h"

#include "data/archive.h"
#include "data/archive_format.h"

std::vector<uint8_t> PackRuns(const uint8_t* data, std::size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length / 2 + 16);
  std::size_t i = 0;
  while (i < length) {
    uint8_t v = data[i];
    std::size_t n = 1;
    while (i + n < length && data[i + n] == v && n < 63) ++n;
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
      usePacked = packed.size() < e.data.size();
    }
    const std::vector<uint8_t>& body = usePacked ? packed : e.data;
    const uint32_t start = static_cast<uint32_t>(out.size());
    // The fields in the order of their offsets (archive_format.h).
    const std::size_t nameLength = e.name.size() > EntryNameSize ? EntryNameSize : e.name.size();
    out.push_back(static_cast<uint8_t>(nameLength));
    for (std::size_t i = 0; i < EntryNameSize; ++i) {
      char c = i < nameLength ? e.name[i] : 0;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + NameScramble));
    }
    PutLe32(out, static_cast<uint32_t>(e.data.size()));
    PutLe32(out, static_cast<uint32_t>(usePacked ? packed.size() : 0));
    PutLe32(out, static_cast<uint32_t>(start + EntryHeaderSize + body.size() - 1));
    out.push_back(usePacked ? 1 : 0);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}
