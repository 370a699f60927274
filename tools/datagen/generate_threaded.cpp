#include "generate_threaded.h"

#include <array>
#include <exception>
#include <system_error>
#include <thread>

namespace {

// Runs every job on a thread of its own; a job whose thread the system does
// not give runs on the calling thread. The first failure, if any, is thrown
// again once all have ended.
void RunAll(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::vector<std::exception_ptr> failures(count);
  const auto run = [&](std::size_t i) {
    try {
      job(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads.emplace_back(run, i);
    } catch (const std::system_error&) {
      run(i);
    }
  }
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& f : failures)
    if (f) std::rethrow_exception(f);
}

}  // namespace

void MakeEntries(EntryList& out, const std::vector<EntryMaker>& makers) {
  std::vector<std::vector<uint8_t>> made(makers.size());
  RunAll(makers.size(), [&](std::size_t i) { made[i] = makers[i].make(); });
  for (std::size_t i = 0; i < makers.size(); ++i) out.push_back({makers[i].name, std::move(made[i])});
}

EntryList GenerateAllOnThreads() {
  // GenerateAll's groups, in its order.
  using Group = void (*)(EntryList&);
  constexpr std::array<Group, 7> groups = {GenPictures, GenSprites, GenTextures, GenTables,
                                           GenObjects,  GenMaps,    GenSample};
  std::array<EntryList, groups.size()> made;
  RunAll(groups.size(), [&](std::size_t i) { groups[i](made[i]); });
  EntryList out;
  for (EntryList& group : made)
    for (ArchiveInput& e : group) out.push_back(std::move(e));
  return out;
}
