// The archive: lookup, run-length packing, reads, memory blocks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "data/archive.h"
#include "data/archive_format.h"
#include "data/archive_index.h"
#include "data/archive_writer.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "support/archive_fixture.h"

namespace {

// Reads an entry front to back in pieces, the position being carried in f between the calls; piece
// must not be 0, or the loop would not advance. A length of 64000 in pieces of 3 ends with a read
// of one byte.
std::vector<uint8_t> ReadAll(std::string_view name, uint32_t length, uint16_t piece) {
  ArchiveFile f;
  EXPECT_EQ(OpenEntry(f, name), EntryOpened) << name;
  std::vector<uint8_t> out(length);
  for (uint32_t done = 0; done < length; done += piece) {
    // The minimum is taken in 32 bits before narrowing: a remainder of 65536 cut to 16 bits first
    // would become 0.
    uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(piece, length - done));
    ReadEntry(f, out.data() + done, n);
  }
  CloseEntry(f);
  return out;
}

// Repeatable bytes for a seed. With runs, each value is repeated 1 to 90 times, so some runs are
// longer than the 63 one marker can hold; the last run is cut at n.
std::vector<uint8_t> Noise(std::size_t n, unsigned seed, bool runs) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    uint8_t b = static_cast<uint8_t>(rng());
    std::size_t len = runs ? 1 + rng() % 90 : 1;
    for (std::size_t i = 0; i < len && v.size() < n; ++i) v.push_back(b);
  }
  return v;
}

// A marker's low six bits are the count: 0xC3 repeats the next byte 3 times, 0xFF repeats it 63
// times.
TEST(DecodeRuns, MarkersAndLiterals) {
  struct Case {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> plain;
  } cases[] = {
      {{0xC0}, {0xC0}},                          // 0xC0 is a literal
      {{0xC1, 0xFF}, {0xFF}},                    // a run of one
      {{0x00, 0xC3, 0x05, 0x09}, {0, 5, 5, 5, 9}},
      {{0xFF, 0x07}, std::vector<uint8_t>(63, 7)},
  };
  for (const Case& c : cases) {
    // Four guard bytes follow the plain length, so a write one too far changes the 0xEE checked
    // below.
    std::vector<uint8_t> out(c.plain.size() + 4, 0xEE);
    DecodeRuns(c.packed.data(), static_cast<uint32_t>(c.packed.size()), out.data(),
               static_cast<uint32_t>(c.plain.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.plain.size()), c.plain);
    EXPECT_EQ(out[c.plain.size()], 0xEE) << "wrote past the plain length";
  }
}

TEST(DecodeRuns, StopsAtBlockEndAndAtInputEnd) {
  std::vector<uint8_t> block(DecodeBlockSize + 8, 0xEE);
  std::vector<uint8_t> packed;
  for (int i = 0; i < 1100; ++i) packed.insert(packed.end(), {0xFF, 0x11});  // 69300 bytes of runs
  // Both the input and the requested 70000 bytes exceed the block, so only the decoder's own limit
  // can stop it before the guard bytes.
  DecodeRuns(packed.data(), static_cast<uint32_t>(packed.size()), block.data(), 70000);
  EXPECT_EQ(block[DecodeBlockSize - 1], 0x11);
  EXPECT_EQ(block[DecodeBlockSize], 0xEE);
  std::vector<uint8_t> out(10, 0xEE);
  // The marker asks for five copies but the input ends there, so nothing may be written after the
  // literal 1.
  const uint8_t torn[] = {0x01, 0xC5};  // a run marker without its value
  DecodeRuns(torn, 2, out.data(), 10);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0xEE);
}

TEST(PackRuns, RoundTripsAnyBytes) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    // Odd seeds give single random bytes, where values that look like markers must be packed as
    // runs of one; even seeds give long runs.
    const std::vector<uint8_t> plain = Noise(5000 + seed * 777, seed, seed % 2 == 0);
    const std::vector<uint8_t> packed = PackRuns(plain.data(), plain.size());
    std::vector<uint8_t> out(plain.size());
    DecodeRuns(packed.data(), static_cast<uint32_t>(packed.size()), out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_EQ(out, plain) << "seed " << seed;
  }
}

// The open archive and the memory budget are shared by the whole process. Each test starts with
// the full budget, and TearDown closes the archive even when an assertion left the test early.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMemoryBudget(DefaultMemoryBudget); }
  void TearDown() override { CloseArchive(); }
};

TEST_F(ArchiveTest, LookupIgnoresCaseAndFollowsEndOffsets) {
  // The packed entry takes far fewer bytes in the file than its 30000 plain ones, so a lookup that
  // stepped on by plain length would miss the entries behind it.
  const std::vector<uint8_t> runs(30000, 0x42);  // packs well
  TempArchive dat({{"BIG.RUN", runs}, {"ORO.TEX", Bytes("gold")}, {"a.b", Bytes("xy")}});
  ASSERT_TRUE(dat.open());
  EXPECT_EQ(ReadAll("oro.tex", 4, 4), Bytes("gold"));  // found behind a packed entry
  EXPECT_EQ(ReadAll("A.B", 2, 2), Bytes("xy"));
  ArchiveFile f;
  EXPECT_NE(OpenEntry(f, "ORO"), EntryOpened);        // no extension guessing here
  EXPECT_NE(OpenEntry(f, "ORO.TEXX"), EntryOpened);
  EXPECT_NE(OpenEntry(f, "MISSING.RGB"), EntryOpened);
  EXPECT_EQ(BlocksInUse(), 0u) << "a failed open keeps no decode block";
}

TEST_F(ArchiveTest, PackedEntriesReadInPiecesAsInOneRead) {
  const std::vector<uint8_t> plain = Noise(64000, 7, true);
  TempArchive dat({{"P.BIN", plain}});
  std::vector<IndexedEntry> index;
  std::string error;
  // Indexes a second image of the same entry to prove that it really is packed; a plain entry
  // would pass the reads below without touching the decoder.
  ASSERT_TRUE(IndexArchive(BuildArchive({{"P.BIN", plain}}), index, error));
  ASSERT_TRUE(index[0].packed);
  ASSERT_TRUE(dat.open());
  EXPECT_EQ(ReadAll("P.BIN", 64000, 64000), plain);
  // Pieces of 3 bytes cut across runs of up to 90, and 64000 is no multiple of 3, so the last
  // piece is short.
  EXPECT_EQ(ReadAll("P.BIN", 64000, 3), plain);
  EXPECT_EQ(ReadAll("P.BIN", 64000, 1000), plain);
}

TEST_F(ArchiveTest, LargeEntriesStayPlainAndTwoOpenEntriesReadIndependently) {
  const std::vector<uint8_t> big(65536, 0);  // over 64000 bytes: never packed
  const std::vector<uint8_t> other = Noise(3000, 3, false);
  TempArchive dat({{"T.TEX", big}, {"O.BIN", other}});
  ASSERT_TRUE(dat.open());
  ArchiveFile a, b;
  ASSERT_EQ(OpenEntry(a, "T.TEX"), EntryOpened);
  ASSERT_EQ(OpenEntry(b, "O.BIN"), EntryOpened);
  EXPECT_FALSE(a.packed);
  EXPECT_EQ(EntrySize(a), 65536u);
  uint8_t x[100], y[100];
  ReadEntry(b, y, 100);
  ReadEntry(a, x, 100);
  EXPECT_EQ(std::vector<uint8_t>(y, y + 100), std::vector<uint8_t>(other.begin(), other.begin() + 100));
  // Must go on at byte 100 of O.BIN although T.TEX was read in between: the position belongs to
  // the entry, not to the shared archive.
  ReadEntry(b, y, 100);
  EXPECT_EQ(std::vector<uint8_t>(y, y + 100), std::vector<uint8_t>(other.begin() + 100, other.begin() + 200));
  // One block for each open entry, the plain one included.
  EXPECT_EQ(BlocksInUse(), 2u);
  CloseEntry(a);
  CloseEntry(b);
  EXPECT_EQ(BlocksInUse(), 0u);
}

TEST_F(ArchiveTest, ReadingPastTheFileIsARuntimeError) {
  TempArchive dat({{"S.BIN", Bytes("short")}});
  ASSERT_TRUE(dat.open());
  ArchiveFile f;
  ASSERT_EQ(OpenEntry(f, "S.BIN"), EntryOpened);
  uint8_t buf[64];
  try {
    // Asks for 64 bytes of a five-byte entry that is the last in the file, so the read runs into
    // the file's end.
    ReadEntry(f, buf, sizeof buf);
    FAIL() << "no run-time error";
  } catch (const DemoEnd& end) {
    EXPECT_EQ(end.kind, EndKind::RuntimeError);
  }
  CloseEntry(f);
}

TEST_F(ArchiveTest, DamagedArchivesNeverReadOutsideTheirBuffers) {
  // A packed entry claiming more plain bytes than the block holds, and a
  // chain whose end offset points backwards.
  std::vector<uint8_t> image = BuildArchive({{"P.BIN", std::vector<uint8_t>(5000, 9)}, {"Q.BIN", Bytes("q")}});
  // Low byte first, the three bytes make 0x01FFFF, or 131071. The two reads below ask for 131070
  // bytes, within the claimed length but far beyond the 5000 real ones. Their content is not
  // checked; they only have to return.
  image[13] = 0xFF;  // plain length of P.BIN: 0x...FF
  image[14] = 0xFF;
  image[15] = 0x01;
  TempArchive dat(image);
  ASSERT_TRUE(dat.open());
  ArchiveFile f;
  ASSERT_EQ(OpenEntry(f, "P.BIN"), EntryOpened);
  std::vector<uint8_t> buf(65535, 0xEE);
  ReadEntry(f, buf.data(), 65535);
  ReadEntry(f, buf.data(), 65535);
  CloseEntry(f);

  std::vector<uint8_t> loop = BuildArchive({{"A.BIN", Bytes("a")}, {"B.BIN", Bytes("b")}});
  loop[21] = 0;  // end offset 0: would jump back to the start
  loop[22] = loop[23] = loop[24] = 0;
  TempArchive looped(loop);
  ASSERT_TRUE(looped.open());
  // The lookup has to give up at the backward offset; following it would walk the same entries
  // again without end.
  EXPECT_NE(OpenEntry(f, "B.BIN"), EntryOpened);
}

// OpenEntry says why an entry did not open, and a failed open keeps no block.
TEST_F(ArchiveTest, OpenEntryAnswersWhyNot) {
  TempArchive dat({{"A.BIN", Bytes("a")}});
  ArchiveFile f;
  // Nothing may be open here, so that the answer is about the missing archive and not about the
  // entry.
  CloseArchive();
  EXPECT_EQ(OpenEntry(f, "A.BIN"), EntryNoArchive);
  ASSERT_TRUE(dat.open());
  EXPECT_EQ(OpenEntry(f, "B.BIN"), EntryNotFound);
  // One byte short of a decode block, so the entry is found but cannot be opened. The budget is
  // put back before the last open, which shows that the failures left nothing behind.
  SetMemoryBudget(DecodeBlockSize - 1);
  EXPECT_EQ(OpenEntry(f, "A.BIN"), EntryNoMemory);
  SetMemoryBudget(DefaultMemoryBudget);
  EXPECT_EQ(BlocksInUse(), 0u);
  ASSERT_EQ(OpenEntry(f, "A.BIN"), EntryOpened);
  CloseEntry(f);
}

TEST_F(ArchiveTest, OpenArchiveChecksTheMagic) {
  EXPECT_FALSE(OpenArchive("/nonexistent/TARVE.DAT"));
  // Shares its first two letters with the magic, so all three must be compared.
  TempArchive wrong(Bytes("BIT and more"));
  EXPECT_FALSE(wrong.open());
  EXPECT_FALSE(ArchiveIsOpen());
  // The magic alone is a valid archive without entries: it opens, and every lookup fails.
  TempArchive empty(Bytes("BIG"));
  ASSERT_TRUE(empty.open());
  ArchiveFile f;
  EXPECT_NE(OpenEntry(f, "ANY.BIN"), EntryOpened);
}

TEST(MemoryBlocks, BudgetIsExactAndFailuresLeaveThePointer) {
  SetMemoryBudget(1000);
  void* a = nullptr;
  // A marker value that is only compared, never followed; it shows that a refused request does not
  // write to the pointer.
  void* sentinel = reinterpret_cast<void*>(0x1234);
  void* b = sentinel;
  EXPECT_FALSE(GetBlock(b, 1001));
  EXPECT_EQ(b, sentinel);
  ASSERT_TRUE(GetBlock(a, 1000));
  EXPECT_EQ(FreeMemory(), 0u);
  EXPECT_EQ(BytesInUse(), 1000u);
  // Index 1000 is one past the requested size. The spare byte is not charged to the budget, as the
  // 1000 bytes in use show.
  EXPECT_EQ(static_cast<uint8_t*>(a)[1000], 0) << "spare byte present and zeroed";
  FreeBlock(a, 1000);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(FreeMemory(), 1000u);
  EXPECT_EQ(BlocksInUse(), 0u);
  // This test has no fixture to restore the shared budget for later ones.
  SetMemoryBudget(DefaultMemoryBudget);
}

TEST(ByteHelpers, MoveBytesCopiesUpwardsInUnits) {
  uint8_t buf[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The destination starts four bytes after the source, so the second unit reads what the first
  // has just written. A copy that respects overlap would give 1 to 4 and then 1 to 8.
  MoveBytes(buf, buf + 4, 8);  // overlapping: repeats the first unit
  const uint8_t want[12] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  EXPECT_EQ(0, std::memcmp(buf, want, 12));
  uint8_t fill[7] = {};
  FillBytes(fill, 7, 0xAB);
  // A length of 0 must write nothing; a stray zero would show in the loop below.
  FillBytes(fill, 0, 0);
  for (uint8_t v : fill) EXPECT_EQ(v, 0xAB);
}

TEST(Arithmetic, PercentTruncatesTowardZeroAndRandomStaysInRange) {
  struct Case {
    int32_t a;
    int16_t b;
    int16_t want;
  } cases[] = {{200, 50, 100}, {-7, 50, -3}, {7, -50, -3}, {99, 1, 0}, {320, 100, 320}, {100000, 100, -31072}};
  for (const Case& c : cases) EXPECT_EQ(Percent(c.a, c.b), c.want) << c.a << "*" << c.b;
  SeedRandom(1);
  bool seenLow = false, seenHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // The upper bound is excluded, so the results are -3 to 4. With the fixed seed the draws are
    // the same in every run, and 2000 of them are enough to meet both ends.
    int16_t r = RandomBetween(-3, 5);
    ASSERT_GE(r, -3);
    ASSERT_LT(r, 5);
    seenLow |= r == -3;
    seenHigh |= r == 4;
  }
  EXPECT_TRUE(seenLow && seenHigh);
  SeedRandom(99);
  uint16_t first = Random(1000);
  SeedRandom(99);
  EXPECT_EQ(Random(1000), first);
}

}  // namespace

// The archive's length is a 64-bit number: a copy padded (sparsely) to 4 GiB
// or beyond still finds its entries, which lie in the first 4 GiB. Read in
// 32 bits, exactly 4 GiB looked like an empty file and 8 GiB + 3 like one of
// three bytes.
TEST_F(ArchiveTest, ArchivesLongerThanFourGiBStillFindTheirEntries) {
  const std::vector<uint8_t> last = Noise(3000, 5, false);
  const uint64_t GiB = uint64_t{1} << 30;
  // Cut to 32 bits these lengths would be 0, 4 MiB and 3, so the middle one would look plausible
  // and still be wrong.
  for (const uint64_t length : {4 * GiB, 4 * GiB + 4 * (GiB >> 10), 8 * GiB + 3}) {
    SCOPED_TRACE(length);
    TempArchive dat({{"FIRST.BIN", Bytes("first")}, {"LAST.BIN", last}});
    std::error_code ec;
    std::filesystem::resize_file(dat.path(), length, ec);
    // Skipping returns from the whole test, so the remaining lengths are not tried either.
    if (ec) GTEST_SKIP() << "no sparse file of " << length << " bytes here: " << ec.message();
    ASSERT_TRUE(dat.open());
    EXPECT_EQ(ReadAll("LAST.BIN", static_cast<uint32_t>(last.size()), 700), last);
    ArchiveFile f;
    // Behind the last entry lie only the zeros of the padding, which must not be taken for further
    // entries.
    EXPECT_EQ(OpenEntry(f, "NONE.BIN"), EntryNotFound) << "the chain still ends";
    CloseArchive();
  }
}

// Why an archive did not open, in words a user can act on; nothing is kept
// from a failure once an archive opens.
TEST_F(ArchiveTest, OpenArchiveSaysWhyNot) {
  TempDir dir;
  const std::string d = dir.path();
  TempArchive wrong(Bytes("BIT and more"));
  TempArchive good({{"A.BIN", Bytes("a")}});
  std::filesystem::create_directory(d + "/folder");
  // A plain open of a FIFO for reading waits for a writer, so this case would hang if the archive
  // were opened that way before its kind is known.
  ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0644), 0);
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {d + "/missing", "No such file or directory"},
      {d + "/folder", "a folder, not a file"},
      {d + "/fifo", "not a regular file"},
      {wrong.path(), "not the demo's data (it does not begin with BIG)"},
      {good.path(), ""},
  };
  // The good archive comes last, so its empty problem text shows that the earlier failure's words
  // were cleared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenArchive(c.path), c.problem.empty());
    EXPECT_EQ(ArchiveOpenProblem(), c.problem);
  }
  // Out of file descriptors: the system's reason, not the data's.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // An archive left open from the loop would hold a descriptor that could be freed and reused
  // under the limit.
  CloseArchive();
  // dup returns the lowest free number. If 0, 1 and 2 are taken it gives 3, and a limit of 3 then
  // allows only numbers that are already in use.
  const int highest = dup(0);
  ASSERT_GE(highest, 0);
  close(highest);
  rlimit few = saved;
  few.rlim_cur = static_cast<rlim_t>(highest);  // every descriptor below it is taken
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const bool opened = OpenArchive(good.path());
  const std::string problem = ArchiveOpenProblem();
  // The limit is lifted before the checks, because a failing one may itself need a file.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(opened);
  EXPECT_EQ(problem, "Too many open files");
}

// The writer's 32-bit end offsets: the last byte of the last entry may lie
// at 0xFFFFFFFF and no further; sizes are added without wrapping.
TEST(ArchiveWriter, FitsOnlyWhatItsOffsetsHold) {
  // Each entry also costs a header, so one entry can hold room - EntryHeaderSize bytes and two
  // share room - 2 * EntryHeaderSize.
  const uint64_t room = (uint64_t{1} << 32) - ArchiveMagicSize;  // bytes after "BIG"
  const struct {
    const char* what;
    std::vector<uint64_t> sizes;
    bool fits;
  } cases[] = {
      {"no entries", {}, true},
      {"one entry filling every offset", {room - EntryHeaderSize}, true},
      {"one byte more", {room - EntryHeaderSize + 1}, false},
      {"two entries filling every offset", {1000, room - 2 * EntryHeaderSize - 1000}, true},
      {"two entries one byte over", {1000, room - 2 * EntryHeaderSize - 999}, false},
      {"an entry of 5 GB", {5000000000}, false},
      {"a size that wraps a 64-bit sum", {UINT64_MAX - 20, 100}, false},
      {"many small entries past the end", std::vector<uint64_t>(3, uint64_t{1} << 31), false},
  };
  // UINT64_MAX - 20 plus 100 would wrap to 79 and seem to fit. The three entries of 2 GiB each fit
  // alone, and only their sum of 6 GiB is too much.
  for (const auto& c : cases) EXPECT_EQ(ArchiveFits(c.sizes), c.fits) << c.what;
}
