/*
 * File access for the sub-commands: it wraps the regular-file readers and OutputFile and puts the
 * path in front of a reader's reason.
 */
#include <cstdio>

#include "commands.h"
#include "data/regular_file.h"
#include "platform/outputs/output_file.h"

namespace {
// Nothing larger is an archive or one of its entries.
constexpr uint64_t ReadLimit = uint64_t{1} << 32;
}  // namespace

// The file is opened only to learn its size and closed again unread.
bool RegularFileSize(const std::string& path, uint64_t& size, std::string& error) {
  std::string reason;
  std::FILE* file = OpenRegularFile(path, size, reason);
  if (file == nullptr) {
    error = path + ": " + reason;
    return false;
  }
  std::fclose(file);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  std::string reason;
  if (!ReadRegularFile(path, ReadLimit, out, reason)) {
    error = path + ": " + reason;
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  OutputFile out;
  if (!out.Open(path, error)) return false;
  out.Write(bytes.data(), bytes.size());
  // Write's outcome is not looked at here; Commit's answer decides whether the output counts as
  // written.
  return out.Commit(error);
}
