// Writing archives in the layout the reader expects (used by the archive
// tool, the data generator and the tests).
#pragma once
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

struct ArchiveInput {
  std::string name;           // 8.3 name; stored upper-case and scrambled
  std::vector<uint8_t> data;  // the plain bytes
};

// Run-length packs plain bytes (see DecodeRuns).
std::vector<uint8_t> PackRuns(const uint8_t* data, std::size_t length);

// The headers' end offsets are 32 bits: the last byte of every entry lies
// below 4 GiB. True when entries of these stored sizes, one after another,
// all fit; plain sizes, which packing only makes smaller, answer for any
// packing.
bool ArchiveFits(const std::vector<uint64_t>& storedSizes);

// The whole archive image. An entry is packed when its plain data fits in
// 64000 bytes and packing makes it smaller. Entries that do not fit (see
// ArchiveFits) throw std::length_error: offsets are never wrapped.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveInput>& entries);

// True when name is a valid 8.3 entry name (1..12 characters, at most one dot).
bool ValidEntryName(const std::string& name);
