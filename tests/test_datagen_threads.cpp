// The generator made on threads: entries keep their order whatever thread
// ends first, a failure on a thread reaches the caller, and the whole list
// is the one the groups make one after the other.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "datagen.h"
#include "generate_threaded.h"
#include "support/thread_refusal.h"

namespace {
std::string Name(int i) { return std::string(1, 'E') += static_cast<char>('0' + i); }
}  // namespace

TEST(DatagenThreads, EntriesKeepTheirOrderWhateverThreadEndsFirst) {
  std::vector<EntryMaker> makers;
  for (int i = 0; i < 8; ++i) {
    makers.push_back({Name(i), [i] {
                        // The first given ends last.
                        std::this_thread::sleep_for(std::chrono::milliseconds(5 * (8 - i)));
                        return std::vector<uint8_t>(static_cast<std::size_t>(i + 1), static_cast<uint8_t>(i));
                      }});
  }
  EntryList out = {{"BEFORE", {9}}};
  MakeEntries(out, makers);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[0].name, "BEFORE");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[i + 1].name, Name(i));
    EXPECT_EQ(out[i + 1].data, std::vector<uint8_t>(static_cast<std::size_t>(i + 1), static_cast<uint8_t>(i)));
  }
}

TEST(DatagenThreads, AFailureOnAThreadReachesTheCaller) {
  EntryList out;
  EXPECT_THROW(MakeEntries(out, {{"A", [] { return std::vector<uint8_t>{1}; }},
                                 {"B", []() -> std::vector<uint8_t> { throw std::runtime_error("no B"); }}}),
               std::runtime_error);
}

TEST(DatagenThreads, TheWholeListIsTheGroupsOneAfterTheOther) {
  const EntryList threaded = GenerateAllOnThreads();
  const EntryList plain = GenerateAll();
  ASSERT_EQ(threaded.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(threaded[i].name, plain[i].name) << i;
    EXPECT_TRUE(threaded[i].data == plain[i].data) << plain[i].name;
  }
}

// Where the system gives no thread (no address space left), every entry is
// made on the calling thread instead: the same entries, in the same order,
// and a failure still reaches the caller.
TEST(DatagenThreads, WithoutThreadsTheEntriesAreMadeOnTheCallingThread) {
  std::vector<EntryMaker> makers;
  for (int i = 0; i < 4; ++i)
    makers.push_back({Name(i), [i] { return std::vector<uint8_t>(static_cast<std::size_t>(i + 2), static_cast<uint8_t>(i)); }});
  ThreadsRefused refused;
  ASSERT_TRUE(ThreadsRefused::Refusing());
  EntryList out;
  MakeEntries(out, makers);
  ASSERT_EQ(out.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].name, Name(i));
    EXPECT_EQ(out[i].data, std::vector<uint8_t>(static_cast<std::size_t>(i + 2), static_cast<uint8_t>(i)));
  }
  EXPECT_THROW(MakeEntries(out, {{"B", []() -> std::vector<uint8_t> { throw std::runtime_error("no B"); }}}),
               std::runtime_error);
}
