// The sub-commands of tarvedat. Each answers the process exit status and
// reports its own errors on standard error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

int BuildCommand(const std::vector<std::string>& args);    // OUT.DAT FILE...
int ListCommand(const std::vector<std::string>& args);     // DAT
int ExtractCommand(const std::vector<std::string>& args);  // DAT DIR [NAME...]
int SheetCommand(const std::vector<std::string>& args);    // DAT OUT.png (sheet.cpp)

// Shared file helpers. Only regular files are read (never a FIFO or a
// device), and none larger than an archive can hold; the error names the file.
bool RegularFileSize(const std::string& path, uint64_t& size, std::string& error);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);
// Writes through a temporary file made exclusively beside the target and
// renames it (OutputFile), so a failed write never leaves a half-written
// output and a planted link is never written through.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
