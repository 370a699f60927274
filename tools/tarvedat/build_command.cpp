#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "commands.h"
#include "data/archive_writer.h"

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
  std::vector<ArchiveInput> entries;
  std::set<std::string> seen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string name = UpperName(std::filesystem::path(args[i]).filename().string());
    if (!ValidEntryName(name)) {
      std::fprintf(stderr, "tarvedat: '%s' is not an 8.3 file name\n", args[i].c_str());
      return 1;
    }
    if (!seen.insert(name).second) {
      std::fprintf(stderr, "tarvedat: two files give the entry name %s\n", name.c_str());
      return 1;
    }
    ArchiveInput e;
    e.name = name;
    std::string error;
    if (!ReadWholeFile(args[i], e.data, error)) {
      std::fprintf(stderr, "tarvedat: %s\n", error.c_str());
      return 1;
    }
    if (e.data.size() > 0xFFFFFFF0u) {
      std::fprintf(stderr, "tarvedat: %s is too large\n", args[i].c_str());
      return 1;
    }
    entries.push_back(std::move(e));
  }
  const std::vector<uint8_t> image = BuildArchive(entries);
  std::string error;
  if (!WriteWholeFile(args[0], image, error)) {
    std::fprintf(stderr, "tarvedat: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu entries, %zu bytes\n", args[0].c_str(), entries.size(), image.size());
  return 0;
}
