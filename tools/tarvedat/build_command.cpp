/*
 * Packs the named files into one archive, with each entry named after its file in upper case. A
 * first pass over the arguments settles names and sizes, a second reads the contents, and only
 * then is the image built and written. A bad name, a clash or an unreadable input therefore ends
 * the command before the output is touched.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "commands.h"
#include "data/archive_writer.h"
#include "data/printable.h"

// Changes ASCII letters only, whatever the locale.
static std::string UpperName(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int BuildCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: tarvedat build OUT.DAT FILE...\n");
    return 2;
  }
  // Every name and size first: nothing is read before the whole archive is
  // known to fit its 32-bit offsets (a huge input is refused at once, not
  // after reading it whole).
  std::vector<uint64_t> sizes;
  // Holds upper-cased names without folders, so a/logo.img and b/LOGO.IMG clash.
  std::set<std::string> seen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string name = UpperName(std::filesystem::path(args[i]).filename().string());
    if (!ValidEntryName(name)) {
      std::fprintf(stderr, "tarvedat: '%s' is not an 8.3 file name\n", Printable(args[i]).c_str());
      return 1;
    }
    if (!seen.insert(name).second) {
      std::fprintf(stderr, "tarvedat: two files give the entry name %s\n", name.c_str());
      return 1;
    }
    std::string error;
    uint64_t size = 0;
    if (!RegularFileSize(args[i], size, error)) {
      std::fprintf(stderr, "tarvedat: %s\n", Printable(error).c_str());
      return 1;
    }
    sizes.push_back(size);
    // Tested after each size is added, so the message names the file that takes the total over the
    // limit.
    if (!ArchiveFits(sizes)) {
      std::fprintf(stderr, "tarvedat: %s is too large: the archive would pass 4 GiB, the most its offsets hold\n",
                   Printable(args[i]).c_str());
      return 1;
    }
  }
  std::vector<ArchiveInput> entries;
  for (std::size_t i = 1; i < args.size(); ++i) {
    ArchiveInput e;
    // The same conversion as in the first pass, so this name has already been checked.
    e.name = UpperName(std::filesystem::path(args[i]).filename().string());
    std::string error;
    if (!ReadWholeFile(args[i], e.data, error)) {
      std::fprintf(stderr, "tarvedat: %s\n", Printable(error).c_str());
      return 1;
    }
    entries.push_back(std::move(e));
  }
  const std::vector<uint8_t> image = BuildArchive(entries);
  std::string error;
  if (!WriteWholeFile(args[0], image, error)) {
    std::fprintf(stderr, "tarvedat: %s\n", Printable(error).c_str());
    return 1;
  }
  std::printf("%s: %zu entries, %zu bytes\n", Printable(args[0]).c_str(), entries.size(), image.size());
  return 0;
}
