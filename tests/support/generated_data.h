// The entries of an archive the generator wrote, by name, read through the
// bounds-checked archive index (the build's own TARVE.DAT for most tests).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The build's generated data folder, or empty when TARVE.DAT or TARVE.MOD is
// not there.
std::string GeneratedDataDir();

bool LoadArchiveEntries(const std::string& archive, std::map<std::string, std::vector<uint8_t>>& out);

// A whole file's bytes (empty when it cannot be read).
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Runs the generator with the given command line; then every entry it wrote
// as a file into entriesDir, by name. False when the generator fails.
bool RunGeneratorInto(const std::string& command, const std::string& entriesDir,
                      std::map<std::string, std::vector<uint8_t>>& entries);

#ifdef TARVE_BINARY_DIR
// The build's generator run once more, independently, into dir (the archive
// as dir/T.DAT, every entry also as a file in dir/e), for the checks that two
// runs give the same bytes.
inline bool RunGeneratorAgain(const std::string& dir, std::string& archive,
                              std::map<std::string, std::vector<uint8_t>>& entries) {
  archive = dir + "/T.DAT";
  const std::string command = std::string("\"") + TARVE_BINARY_DIR + "/tools/datagen/tarvegen\" \"" + archive +
                              "\" --entries \"" + dir + "/e\" > /dev/null";
  return RunGeneratorInto(command, dir + "/e", entries);
}
#endif
