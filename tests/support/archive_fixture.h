// Test fixture: builds an archive from in-memory entries, writes it to a
// temporary file and opens it as the demo's archive.
#pragma once
#include <string>
#include <vector>

#include "data/archive_writer.h"

class TempArchive {
 public:
  explicit TempArchive(const std::vector<ArchiveInput>& entries);
  explicit TempArchive(const std::vector<uint8_t>& image);  // raw bytes, possibly damaged
  ~TempArchive();
  TempArchive(const TempArchive&) = delete;
  TempArchive& operator=(const TempArchive&) = delete;

  const std::string& path() const { return path_; }
  bool open();  // OpenArchive on the file

 private:
  std::string path_;
};

// A fresh temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<uint8_t> Bytes(const std::string& s);
