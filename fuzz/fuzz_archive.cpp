// The archive reader over whole archive images: lookup by name (any case),
// plain and packed reads in pieces, two entries open at once. Every read is
// checked against what the layout says it must deliver, and a run-time error
// must come exactly when a read runs past the end of the file.
#include <cstring>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/archive_index.h"
#include "harness.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// What one open entry must deliver, read by read.
struct Expected {
  const std::vector<uint8_t>* image = nullptr;
  IndexedEntry entry;
  uint64_t filePos = 0;       // plain: next byte of the file
  bool decoded = false;       // packed: the first read has been made
  std::vector<uint8_t> plain; // packed: the decode block
  uint64_t bufPos = 0;
  bool dead = false;          // a run-time error has ended its reading

  // Answers whether the read must end with a run-time error; otherwise
  // writes what it must deliver over want (bytes it leaves alone untouched).
  bool Read(uint16_t count, std::vector<uint8_t>& want) {
    const std::vector<uint8_t>& im = *image;
    if (count == 0) return false;  // nothing happens, not even the decoding
    if (!entry.packed) {
      if (filePos + count > im.size()) return true;
      std::memcpy(want.data(), im.data() + filePos, count);
      filePos += count;
      return false;
    }
    if (!decoded) {
      if (entry.storedLength > DecodeBlockSize) return true;
      if (static_cast<uint64_t>(entry.dataOffset) + entry.storedLength > im.size()) return true;
      plain.assign(DecodeBlockSize, 0);
      DecodeRuns(im.data() + entry.dataOffset, entry.storedLength, plain.data(), entry.plainLength);
      decoded = true;
      bufPos = 0;
    }
    // Inside the entry: the decoded bytes, zeros past them; at or after its
    // end: nothing at all.
    if (bufPos < entry.plainLength) {
      const uint64_t limit = entry.plainLength < DecodeBlockSize ? entry.plainLength : DecodeBlockSize;
      for (uint32_t i = 0; i < count; ++i) want[i] = bufPos + i < limit ? plain[bufPos + i] : 0;
      bufPos += count;
    }
    return false;
  }
};

// Reads an open entry in pieces and compares every piece.
void ReadAndCompare(ArchiveFile& f, Expected& e, uint16_t count) {
  if (e.dead) return;
  static std::vector<uint8_t> got(65536), want(65536);
  std::memset(got.data(), 0xA5, count);
  std::memset(want.data(), 0xA5, count);
  const bool mustFail = e.Read(count, want);
  bool failed = false;
  try {
    ReadEntry(f, got.data(), count);
  } catch (const DemoEnd& end) {
    FUZZ_CHECK(end.kind == EndKind::RuntimeError);
    failed = true;
  }
  FUZZ_CHECK(failed == mustFail);
  if (failed) {
    e.dead = true;
    return;
  }
  FUZZ_CHECK(count == 0 || std::memcmp(got.data(), want.data(), count) == 0);
}

uint16_t PieceSize(Choices& c) {
  switch (c.Next(4)) {
    case 0: return static_cast<uint16_t>(1 + c.Next(8));
    case 1: return static_cast<uint16_t>(1 + c.Next(768));
    case 2: return static_cast<uint16_t>(1 + c.Next(16000));
    default: return static_cast<uint16_t>(c.Next(65536));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({});
  const std::vector<uint8_t> image(data, data + size);
  std::vector<IndexedEntry> index;
  std::string error;
  const bool whole = IndexArchive(image, index, error);
  Choices choices(data, size);

  RunInput([&] {
    const bool magic = size >= 3 && std::memcmp(data, "BIG", 3) == 0;
    const bool opened = OpenImage(image);
    FUZZ_CHECK(opened == magic);
    if (!opened) return;

    // The names to look up: the first stored ones, in other cases, and one
    // that is not there.
    std::vector<std::string> names;
    for (const IndexedEntry& e : index) {
      if (names.size() >= 6) break;
      names.push_back(e.name);
    }
    const std::size_t stored = names.size();
    for (std::size_t i = 0; i < stored; ++i) {
      std::string lower = names[i];
      for (char& ch : lower) ch = Lower(ch);
      names.push_back(lower);
    }
    names.push_back("NOT.HERE");

    for (const std::string& name : names) {
      ArchiveFile f;
      const int status = OpenEntry(f, name);
      const IndexedEntry* first = nullptr;
      for (const IndexedEntry& e : index)
        if (SameName(e.name, name)) {
          first = &e;
          break;
        }
      // The reader walks the same chain of headers as the index.
      FUZZ_CHECK(first == nullptr || status == EntryOpened);
      if (whole) FUZZ_CHECK(first != nullptr || status != EntryOpened);
      if (status != EntryOpened) continue;
      FUZZ_CHECK(f.isOpen && f.decodeBlock != nullptr);
      if (first == nullptr) {  // found past the point where the index gave up
        CloseEntry(f);
        continue;
      }
      FUZZ_CHECK(f.plainLength == first->plainLength && f.storedLength == first->storedLength &&
                 f.packed == first->packed && f.filePos == first->dataOffset);
      Expected e;
      e.image = &image;
      e.entry = *first;
      e.filePos = first->dataOffset;
      uint64_t budget = static_cast<uint64_t>(first->plainLength) + 64;
      if (budget > 140000) budget = 140000;
      for (int pieces = 0; budget > 0 && pieces < 64 && !e.dead; ++pieces) {
        uint16_t n = PieceSize(choices);
        if (n > budget) n = static_cast<uint16_t>(budget);
        ReadAndCompare(f, e, n);
        budget -= n;
      }
      CloseEntry(f);
      FUZZ_CHECK(!f.isOpen);
    }

    // Two entries open at the same time read independently.
    if (index.size() >= 2) {
      ArchiveFile a, b;
      if (OpenEntry(a, index[0].name) == EntryOpened && OpenEntry(b, index[1].name) == EntryOpened &&
          a.filePos == index[0].dataOffset && b.filePos == index[1].dataOffset) {
        Expected ea, eb;
        ea.image = eb.image = &image;
        ea.entry = index[0];
        eb.entry = index[1];
        ea.filePos = index[0].dataOffset;
        eb.filePos = index[1].dataOffset;
        for (int k = 0; k < 16; ++k) {
          const uint16_t n = static_cast<uint16_t>(1 + choices.Next(4096));
          if (choices.Next(2))
            ReadAndCompare(a, ea, n);
          else
            ReadAndCompare(b, eb, n);
        }
      }
      CloseEntry(a);
      CloseEntry(b);
    }
  });
  return 0;
}
