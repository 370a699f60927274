// The archive's entries made on threads: each group of entries (pictures,
// sprites, textures, ...) is made on a thread of its own, and the groups are
// put together in GenerateAll's order, so the archive is the same, byte for
// byte. The groups share no state but what they only read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datagen.h"

EntryList GenerateAllOnThreads();

// Entries of a group made each on a thread of its own and appended to out
// in the order given. The makers share no state but what they only read.
struct EntryMaker {
  std::string name;
  std::function<std::vector<uint8_t>()> make;
};
void MakeEntries(EntryList& out, const std::vector<EntryMaker>& makers);
