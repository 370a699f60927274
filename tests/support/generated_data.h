// The entries of an archive the generator wrote, by name, read through the
// bounds-checked archive index (the build's own TARVE.DAT for most tests).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

bool LoadArchiveEntries(const std::string& archive, std::map<std::string, std::vector<uint8_t>>& out);
