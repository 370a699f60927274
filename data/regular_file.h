// Opening a data file with care: only a regular file is taken (a FIFO would
// block the start, a device or a link to one would never end, a folder is no
// data), the open itself never waits for a FIFO's writer, and a failure says
// why in words a user can act on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The file at path open for reading, or nullptr with `reason` set ("Too many
// open files", "not a regular file", ...). `size` gets the file's length.
std::FILE* OpenRegularFile(const std::string& path, uint64_t& size, std::string& reason);

// The whole of a regular file of at most `limit` bytes; false with `reason`
// otherwise. Nothing is read before the size is known to be within the limit.
bool ReadRegularFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string& reason);
