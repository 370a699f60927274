/*
 * Lists an archive's entries or writes them out as files. Both commands first go through
 * LoadIndex, which reads the whole file into memory and indexes it; extraction then takes each
 * entry's bytes from that image. A problem with one entry does not stop the run: the rest are
 * still handled and the exit status becomes 1.
 */
#include <cstdio>
#include <filesystem>
#include <set>

#include "commands.h"
#include "data/archive_index.h"
#include "data/archive_writer.h"
#include "data/printable.h"

// Prints the reason itself when it fails, so callers just return status 1.
static bool LoadIndex(const std::string& path, std::vector<uint8_t>& image, std::vector<IndexedEntry>& index) {
  std::string error;
  if (!ReadWholeFile(path, image, error)) {  // the message names the file
    std::fprintf(stderr, "tarvedat: %s\n", Printable(error).c_str());
    return false;
  }
  if (!IndexArchive(image, index, error)) {
    std::fprintf(stderr, "tarvedat: %s: %s\n", Printable(path).c_str(), Printable(error).c_str());
    return false;
  }
  return true;
}

// Applied to both the wanted and the stored names, which makes matching ignore ASCII case.
static std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int ListCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: tarvedat list DAT\n");
    return 2;
  }
  std::vector<uint8_t> image;
  std::vector<IndexedEntry> index;
  if (!LoadIndex(args[0], image, index)) return 1;
  std::printf("%-12s %10s %10s  %s\n", "name", "plain", "stored", "packing");
  std::size_t cut = 0;
  for (const IndexedEntry& e : index) {
    // An entry whose data the file ends inside (a copy cut short) says how
    // much of it is there.
    const uint32_t stored = e.packed ? e.storedLength : e.plainLength;
    std::string packing = e.packed ? "packed" : "plain";
    if (e.dataLength < stored) {
      packing += ", cut short: " + std::to_string(e.dataLength) + " of " + std::to_string(stored) + " bytes";
      ++cut;
    }
    std::printf("%-12s %10u %10u  %s\n", Printable(e.name).c_str(), e.plainLength, stored, packing.c_str());
  }
  std::printf("%zu entries\n", index.size());
  // The full listing has been printed by now; a short entry changes only the exit status and adds
  // this message.
  if (cut) {
    std::fprintf(stderr, "tarvedat: %s: %zu %s cut short\n", Printable(args[0]).c_str(), cut, cut == 1 ? "entry is" : "entries are");
    return 1;
  }
  return 0;
}

int ExtractCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: tarvedat extract DAT DIR [NAME...]\n");
    return 2;
  }
  std::vector<uint8_t> image;
  std::vector<IndexedEntry> index;
  if (!LoadIndex(args[0], image, index)) return 1;
  const std::filesystem::path dir = args[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Decides by the result, not by the error of create_directories, so a folder that already exists
  // is fine and a plain file of that name is refused.
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "tarvedat: cannot make folder %s\n", Printable(dir.string()).c_str());
    return 1;
  }
  std::vector<std::string> wanted;
  for (std::size_t i = 2; i < args.size(); ++i) wanted.push_back(Upper(args[i]));
  // Runs parallel to wanted: found[i] tells whether any entry matched wanted[i].
  std::vector<bool> found(wanted.size(), false);
  int status = 0;
  // The demo's lookup takes the first entry of a name (in any case): a later
  // one of the same name is never read, and is not written over it.
  std::set<std::string> written;
  for (const IndexedEntry& e : index) {
    if (!wanted.empty()) {
      // The search goes on after a match, so a name given twice is marked found in both places.
      // Marking comes before the checks below, so an entry skipped there is not also reported as
      // missing.
      bool match = false;
      for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] == Upper(e.name)) match = found[i] = true;
      if (!match) continue;
    }
    // Stored names come from the file: only plain 8.3 names become files,
    // so nothing is ever written outside the folder.
    if (!ValidEntryName(e.name)) {
      std::fprintf(stderr, "tarvedat: skipping entry with unsafe name '%s'\n", Printable(e.name).c_str());
      status = 1;
      continue;
    }
    // The name is recorded before extraction, so a later duplicate is left out even when the first
    // entry fails to extract. Leaving one out is a warning and does not change the status.
    if (!written.insert(Upper(e.name)).second) {
      std::fprintf(stderr, "tarvedat: warning: a second entry %s is left out; the demo reads the first\n",
                   Printable(e.name).c_str());
      continue;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // The right side runs only when extraction succeeded, so a damaged entry creates no file.
    // Either step leaves its reason in error.
    if (!ExtractEntry(image, e, bytes, error) || !WriteWholeFile((dir / e.name).string(), bytes, error)) {
      std::fprintf(stderr, "tarvedat: %s\n", Printable(error).c_str());
      status = 1;
      continue;
    }
    std::printf("%s %zu bytes\n", Printable(e.name).c_str(), bytes.size());
  }
  // With no names given, wanted is empty and this loop reports nothing.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!found[i]) {
      std::fprintf(stderr, "tarvedat: no entry %s\n", Printable(wanted[i]).c_str());
      status = 1;
    }
  }
  return status;
}
