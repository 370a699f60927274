#include "support/archive_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/archive.h"

static std::string MakeTempName(const char* pattern, bool directory) {
  std::string tmpl = (std::filesystem::temp_directory_path() / pattern).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (directory) {
    if (mkdtemp(buf.data()) == nullptr) std::abort();
  } else {
    int fd = mkstemp(buf.data());
    if (fd < 0) std::abort();
    close(fd);
  }
  return buf.data();
}

TempArchive::TempArchive(const std::vector<ArchiveInput>& entries) : TempArchive(BuildArchive(entries)) {}

TempArchive::TempArchive(const std::vector<uint8_t>& image) : path_(MakeTempName("tarve-dat-XXXXXX", false)) {
  std::ofstream f(path_, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

TempArchive::~TempArchive() {
  CloseArchive();
  std::remove(path_.c_str());
}

bool TempArchive::open() { return OpenArchive(path_); }

TempDir::TempDir() : path_(MakeTempName("tarve-dir-XXXXXX", true)) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
