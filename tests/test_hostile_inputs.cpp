// Hostile folders and damaged archives: a TARVE.DAT that is no regular file,
// the archive tool on damaged archives, two entries of one name, and links
// planted where outputs used to be written first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "data/archive.h"
#include "data/archive_writer.h"
#include "data/printable.h"
#include "support/archive_fixture.h"
#include "support/child_process.h"
#include "support/demo_fixture.h"
#include "support/module_fixture.h"

namespace fs = std::filesystem;

namespace {

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

// The demo opens only a regular file as its archive: a FIFO without a writer
// would block the start for ever, a folder is no archive. A link to a
// regular file is fine.
TEST(HostileInputs, OnlyARegularFileIsTakenAsTheArchive) {
  const std::vector<ArchiveInput> entries = StartupEntries();
  DemoDataDir good(&entries);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;  // makes TARVE.DAT in the folder
    bool refused;
  } cases[] = {
      {"a FIFO without a writer", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, true},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, true},
      {"a link to a FIFO",
       [](const std::string& p) {
         mkfifo((p + ".fifo").c_str(), 0644);
         fs::create_symlink(p + ".fifo", p);
       },
       true},
      {"a link to a regular archive", [&](const std::string& p) { fs::create_symlink(good.path() + "/TARVE.DAT", p); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoDataDir data(nullptr);
    c.plant(data.path() + "/TARVE.DAT");
    TempDir io;
    const ChildRun run = StartChild(TarveProgram(), {"--headless", "--data", data.path()}, ".", io.path());
    const int status = WaitChild(run.pid, 10000);
    ASSERT_TRUE(WIFEXITED(status)) << "the start did not end";
    const bool refused = ReadFileText(run.out) == "Error in file TARVE.DAT\n";
    EXPECT_EQ(refused, c.refused) << ReadFileText(run.out);
    if (c.refused) {
      EXPECT_EQ(ExitCode(status), 1);
    }
  }
}

// What reaches a terminal from outside: printable ASCII and whole UTF-8
// characters as they are; C0 and C1 controls, DEL and bytes that are no
// UTF-8 (cut, overlong, surrogates) as \xNN, byte by byte.
TEST(HostileInputs, TextFromOutsideIsMadePrintable) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain name.dat", "plain name.dat"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("a\0b\r\n\t\x7f", 7), "a\\x00b\\x0d\\x0a\\x09\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b" "31m"},  // the C1 CSI, encoded
      {"\x9b" "31m", "\\x9b" "31m"},              // and as a lone byte
      {"\xc3", "\\xc3"},                          // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                  // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.out;
}

// The music is opened as the archive is: a FIFO without a writer would block
// the start (the first SIGINT did nothing), a link to /dev/zero would read
// until memory ran out, a folder is no module. Each is refused at once with
// the real reason on standard error, "Error in file TARVE.MOD" and status 1;
// a link to a good module is taken (the run goes on to the parts, which this
// small archive does not hold).
TEST(HostileInputs, OnlyARegularFileOfAModuleSizeIsTakenAsTheMusic) {
  const std::vector<ArchiveInput> entries = StartupEntries();
  DemoDataDir good(&entries);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;  // makes TARVE.MOD in the folder
    const char* reason;                             // on standard error; empty: the music plays
  } cases[] = {
      {"a FIFO without a writer", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder, not a file"},
      {"a file larger than any module",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary).put('M');
         fs::resize_file(p, uint64_t{1} << 30);  // sparse: nothing is written
       },
       "larger than"},
      {"a link to a good module", [&](const std::string& p) { fs::create_symlink(good.path() + "/TARVE.MOD", p); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoDataDir data(&entries, false);
    c.plant(data.path() + "/TARVE.MOD");
    TempDir io;
    const ChildRun run =
        StartChild(TarveProgram(), {"--headless", "--data", data.path(), "--escape-at", "0"}, ".", io.path());
    const int status = WaitChild(run.pid, 10000);
    ASSERT_TRUE(WIFEXITED(status)) << "the start did not end";
    const std::string said = ReadFileText(run.err);
    if (*c.reason != 0) {
      EXPECT_EQ(ReadFileText(run.out), "Error in file TARVE.MOD\n");
      EXPECT_EQ(ExitCode(status), 1);
      EXPECT_NE(said.find(std::string("TARVE.MOD: ") + c.reason), std::string::npos) << said;
    } else {
      EXPECT_EQ(ReadFileText(run.out).find("TARVE.MOD"), std::string::npos) << ReadFileText(run.out);
      EXPECT_EQ(said.find("TARVE.MOD"), std::string::npos) << said;
    }
  }
}

// The contact sheet reads the archive through the demo's loaders; on an
// archive cut short or damaged their run-time error becomes the tool's
// message and status 1 (never an abort), and no sheet is left half made.
TEST(HostileInputs, SheetOfADamagedArchiveEndsWithAMessage) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  const std::vector<uint8_t> whole = ReadBytes(data + "/TARVE.DAT");
  ASSERT_GT(whole.size(), 500000u);
  std::vector<std::vector<uint8_t>> damaged;
  for (std::size_t cut : {std::size_t{100000}, std::size_t{237196}, std::size_t{500000}})
    damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
  const std::size_t cuts = damaged.size();
  std::mt19937 random(19);
  for (int copy = 0; copy < 24; ++copy) {
    std::vector<uint8_t> d = whole;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) d[random() % d.size()] = static_cast<uint8_t>(random());
    damaged.push_back(std::move(d));
  }
  TempDir dir;
  // Four at a time.
  for (std::size_t first = 0; first < damaged.size(); first += 4) {
    std::vector<ChildRun> runs;
    std::vector<std::unique_ptr<TempDir>> ios;
    for (std::size_t i = first; i < std::min(first + 4, damaged.size()); ++i) {
      const std::string name = dir.path() + "/d" + std::to_string(i);
      WriteFile(name + ".dat", damaged[i]);
      ios.push_back(std::make_unique<TempDir>());
      runs.push_back(StartChild(TarvedatProgram(), {"sheet", name + ".dat", name + ".png"}, ".", ios.back()->path()));
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const std::size_t i = first + k;
      SCOPED_TRACE(i < cuts ? "cut at " + std::to_string(damaged[i].size()) : "damaged copy " + std::to_string(i));
      const int status = WaitChild(runs[k].pid, 30000);
      const std::string err = ReadFileText(runs[k].err);
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << err;
      EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
      if (ExitCode(status) != 0) {
        EXPECT_EQ(ExitCode(status), 1);
        EXPECT_EQ(err.rfind("tarvedat: ", 0), 0u) << err;
      }
      if (i < cuts) {
        EXPECT_EQ(ExitCode(status), 1);
        EXPECT_NE(err.find("Runtime error"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir.path() + "/d" + std::to_string(i) + ".png"));
      }
    }
  }
  EXPECT_TRUE(LeftoverTemporaries(dir.path()).empty());
}

// Two entries of one name (in any case): the demo reads the first, and the
// extraction keeps that one, with a warning, instead of writing the second
// over it.
TEST(HostileInputs, ExtractKeepsTheEntryTheDemoReads) {
  std::vector<uint8_t> image = BuildArchive({{"A.BIN", Bytes("first")}, {"B.BIN", Bytes("b")}, {"A.BIN", Bytes("second")}});
  // The third entry's name stored in lower case: "a.bin".
  std::size_t at = 3;
  for (int skip = 0; skip < 2; ++skip)
    at = (image[at + 21] | image[at + 22] << 8 | image[at + 23] << 16 | std::size_t{image[at + 24]} << 24) + 1;
  image[at + 1] = static_cast<uint8_t>('a' + NameScramble);
  TempArchive archive(image);
  ASSERT_TRUE(archive.open());
  ArchiveFile f;
  ASSERT_EQ(OpenEntry(f, "A.BIN"), EntryOpened);
  char read[5];
  ReadEntry(f, read, 5);
  CloseEntry(f);
  CloseArchive();
  ASSERT_EQ(std::string(read, 5), "first");

  TempDir io, out;
  const ChildRun run = StartChild(TarvedatProgram(), {"extract", archive.path(), out.path()}, ".", io.path());
  EXPECT_EQ(ExitCode(WaitChild(run.pid, 10000)), 0);
  EXPECT_EQ(ReadFileText(out.path() + "/A.BIN"), "first");
  EXPECT_EQ(ReadFileText(out.path() + "/B.BIN"), "b");
  EXPECT_FALSE(fs::exists(out.path() + "/a.BIN"));
  EXPECT_NE(ReadFileText(run.err).find("warning"), std::string::npos) << ReadFileText(run.err);
}

// Where outputs were once written first (NAME.tmp), a link planted by
// someone else to a file of theirs: the archive tool's extract, build and
// sheet and the demo's shots all leave that file alone.
TEST(HostileInputs, ALinkAtATemporaryNameIsNotWrittenThrough) {
  const std::vector<ArchiveInput> entries = StartupEntries();
  DemoDataDir data(&entries);
  TempDir dir;
  const std::string d = dir.path();
  std::ofstream(d + "/victim") << "theirs";
  WriteFile(d + "/in.bin", Bytes("input"));
  fs::create_directories(d + "/out");
  fs::create_directories(d + "/shots");
  for (const std::string name : {"/out/TARVE.SPR.tmp", "/new.dat.tmp", "/sheet.png.tmp", "/shots/shot-0.png.tmp"})
    fs::create_symlink(d + "/victim", d + name);
  struct Run {
    std::string program;
    std::vector<std::string> args;
    std::string made;
  } runs[] = {
      {TarvedatProgram(), {"extract", data.path() + "/TARVE.DAT", d + "/out"}, "/out/TARVE.SPR"},
      {TarvedatProgram(), {"build", d + "/new.dat", d + "/in.bin"}, "/new.dat"},
      {TarvedatProgram(), {"sheet", data.path() + "/TARVE.DAT", d + "/sheet.png"}, "/sheet.png"},
      {TarveProgram(), {"--headless", "--data", data.path(), "--shots", "0", "--out", d + "/shots"}, "/shots/shot-0.png"},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.args[0]);
    TempDir io;
    const ChildRun run = StartChild(r.program, r.args, ".", io.path());
    WaitChild(run.pid, 20000);
    EXPECT_TRUE(fs::is_regular_file(d + r.made)) << ReadFileText(run.err);
    EXPECT_GT(fs::file_size(d + r.made), 4u);
    EXPECT_EQ(ReadFileText(d + "/victim"), "theirs");
  }
}
