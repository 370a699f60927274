// The archive tool as a user runs it: build, list, extract, and its errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/archive_writer.h"
#include "support/archive_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the built command-line program through the shell in temporary folders and judges it by its
// exit status, printed text and the files it leaves. RunTool discards the output, while
// RunToolCapturing keeps both streams for the tests that look at messages. Inputs come from Write
// or BuildArchive, and results are read back with Read or probed with fs::exists. Arguments are
// pasted unquoted into the command line, so a space in a temporary path would split it.
const std::string Tool = std::string(TARVE_BINARY_DIR) + "/tools/tarvedat/tarvedat";

// std::system returns a wait status, so the exit code is unpacked from it. A run that did not exit
// normally gives -1, which none of the tests expect.
int RunTool(const std::string& args) {
  const std::string cmd = Tool + " " + args + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, just like an empty file, so the round
// trip asks fs::exists about EMPTY.RGB instead of comparing contents.
std::vector<uint8_t> Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(Tarvedat, BuildListExtractRoundTrip) {
  TempDir dir;
  const fs::path d = dir.path();
  std::vector<uint8_t> runs(40000, 0xC7), big(70000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  Write(d / "runs.bin", runs);
  Write(d / "big.tex", big);
  Write(d / "empty.rgb", {});
  ASSERT_EQ(RunTool("build " + (d / "t.dat").string() + " " + (d / "runs.bin").string() + " " +
                (d / "big.tex").string() + " " + (d / "empty.rgb").string()),
            0);
  EXPECT_EQ(RunTool("list " + (d / "t.dat").string()), 0);
  ASSERT_EQ(RunTool("extract " + (d / "t.dat").string() + " " + (d / "out").string()), 0);
  EXPECT_EQ(Read(d / "out" / "RUNS.BIN"), runs);
  EXPECT_EQ(Read(d / "out" / "BIG.TEX"), big);
  EXPECT_TRUE(fs::exists(d / "out" / "EMPTY.RGB"));
  // A name after the folder limits extraction to that entry, and the lower-case big.tex has to
  // find BIG.TEX.
  ASSERT_EQ(RunTool("extract " + (d / "t.dat").string() + " " + (d / "one").string() + " big.tex"), 0);
  EXPECT_FALSE(fs::exists(d / "one" / "RUNS.BIN"));
  EXPECT_TRUE(fs::exists(d / "one" / "BIG.TEX"));
}

TEST(Tarvedat, BadInputFailsCleanly) {
  TempDir dir;
  const fs::path d = dir.path();
  Write(d / "ok.bin", {1, 2, 3});
  Write(d / "toolongname.bin", {1});
  Write(d / "junk.dat", Bytes("not an archive"));
  // Status 2 is for a command line that cannot be run (no command, an unknown one, build without
  // inputs) and 1 for work that fails. With ok.bin given twice both inputs are readable, so what
  // fails there is the repeated name.
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {"frobnicate x", 2},
      {"build " + (d / "a.dat").string(), 2},
      {"build " + (d / "a.dat").string() + " " + (d / "missing.bin").string(), 1},
      {"build " + (d / "a.dat").string() + " " + (d / "toolongname.bin").string(), 1},
      {"build " + (d / "a.dat").string() + " " + (d / "ok.bin").string() + " " + (d / "ok.bin").string(), 1},
      {"list " + (d / "junk.dat").string(), 1},
      {"list " + (d / "nothing.dat").string(), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool(c.args), c.status) << c.args;
  // Each build case above targets this same path, so one check after the loop covers them all.
  EXPECT_FALSE(fs::exists(d / "a.dat")) << "a failed build leaves no output";
  EXPECT_FALSE(fs::exists(d / "a.dat.tmp"));
}

struct Output {
  int status = -1;
  std::string out, err;
};
// Both streams go to fixed names in dir, which must exist, and each call overwrites the files of
// the one before; the returned strings are copies.
Output RunToolCapturing(const std::string& args, const fs::path& dir) {
  const std::string cmd = Tool + " " + args + " >" + (dir / "o.txt").string() + " 2>" + (dir / "e.txt").string();
  const int rc = std::system(cmd.c_str());
  Output r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  const std::vector<uint8_t> out = Read(dir / "o.txt"), err = Read(dir / "e.txt");
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  return r;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What list says of a file that is not there and of an archive whose last
// entry the file ends inside (a copy cut short).
TEST(Tarvedat, ListSaysWhatIsWrongOnce) {
  TempDir dir;
  const fs::path d = dir.path();
  const std::string missing = (d / "nothing.dat").string();
  Output r = RunToolCapturing("list " + missing, d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Count(r.err, missing), 1u) << r.err;

  std::vector<uint8_t> body(1000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> image = BuildArchive({{"FIRST.BIN", Bytes("whole")}, {"LAST.BIN", body}});
  Write(d / "whole.dat", image);
  r = RunToolCapturing("list " + (d / "whole.dat").string(), d);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("cut short"), std::string::npos) << r.out;
  // LAST.BIN has 1000 bytes and ends the image, so dropping 400 leaves the 600 that the message
  // must state and does not touch FIRST.BIN.
  image.resize(image.size() - 400);
  Write(d / "cut.dat", image);
  r = RunToolCapturing("list " + (d / "cut.dat").string(), d);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("LAST.BIN"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cut short: 600 of 1000 bytes"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "cut short"), 1u) << "the first entry is whole\n" << r.out;
  EXPECT_NE(r.err.find("1 entry is cut short"), std::string::npos) << r.err;
}

TEST(Tarvedat, ExtractNeverWritesOutsideTheFolder) {
  TempDir dir;
  const fs::path d = dir.path();
  // Names as a hostile archive could store them.
  Write(d / "evil.dat", BuildArchive({{"../ESC.BIN", Bytes("x")}, {"/ABS", Bytes("y")}, {"OK.BIN", Bytes("z")}}));
  // Refused names make the status 1 but do not stop the run: OK.BIN, listed after them, must still
  // be extracted. From d/out the first name would lead to d/ESC.BIN, and joining an absolute path
  // with the / operator of fs::path drops the folder, so those two places are checked.
  EXPECT_EQ(RunTool("extract " + (d / "evil.dat").string() + " " + (d / "out").string()), 1);
  EXPECT_FALSE(fs::exists(d / "ESC.BIN"));
  EXPECT_FALSE(fs::exists("/ABS"));
  EXPECT_EQ(Read(d / "out" / "OK.BIN"), Bytes("z"));
}

// Inputs too large for an archive are refused by their sizes, before any is
// read: a sparse 5 GB file under a 512 MB memory limit said "too large" at
// once (it used to be read whole first, 75 s and 8.4 GB, or end in
// std::bad_alloc), and so do inputs each small enough whose total passes
// the 4 GiB the offsets hold. No archive is left behind.
TEST(Tarvedat, BuildRefusesWhatTheOffsetsCannotHoldBeforeReadingIt) {
  TempDir dir;
  const fs::path d = dir.path();
  Write(d / "small.bin", Bytes("small"));
  // The 64-bit type keeps 5 * GB from overflowing. 5,000,000,000 alone exceeds 2^32 =
  // 4,294,967,296, while 2,500,000,000 fits and only the second such file takes the total past it,
  // so half2.bin is the one named.
  const uint64_t GB = 1000000000;
  const struct {
    const char* what;
    std::vector<std::pair<const char*, uint64_t>> files;  // sparse files and their sizes
    const char* refused;                                  // the input named
  } cases[] = {
      {"one input of 5 GB", {{"huge.bin", 5 * GB}}, "huge.bin is too large"},
      {"two of 2.5 GB", {{"half1.bin", 5 * GB / 2}, {"half2.bin", 5 * GB / 2}}, "half2.bin is too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string args = "build " + (d / "a.dat").string() + " " + (d / "small.bin").string();
    bool sparse = true;
    for (const auto& [name, size] : c.files) {
      Write(d / name, {});
      std::error_code ec;
      // Growing the empty file sets its length without writing data. The error_code overload turns
      // a refusal into a skipped test instead of an exception.
      fs::resize_file(d / name, size, ec);
      sparse = sparse && !ec;
      args += ' ';
      args += (d / name).string();
    }
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    // ulimit -v counts in KiB, so 524288 is 512 MB. The limit is set in a child shell and leaves
    // the test process alone, and exec replaces that shell so that the tool's own status comes
    // back.
    const std::string cmd = "ulimit -v 524288; exec " + Tool + " " + args + " >" + (d / "o.txt").string() + " 2>" +
                            (d / "e.txt").string();
    const int rc = std::system(("sh -c '" + cmd + "'").c_str());
    const std::vector<uint8_t> err = Read(d / "e.txt");
    const std::string said(err.begin(), err.end());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
    EXPECT_NE(said.find(c.refused), std::string::npos) << said;
    // The first newline has to be the last character. Empty text would pass too, as size() - 1
    // wraps to npos, but the check for the reason above rules that out.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_FALSE(fs::exists(d / "a.dat"));
    for (const auto& f : c.files) fs::remove(d / f.first);
  }
}

// Names from the archive and from the command line reach the terminal with
// their control bytes escaped: an entry named with an escape sequence is
// listed as \x1b..., and so is an unknown command.
TEST(Tarvedat, ControlBytesInNamesAreEscaped) {
  TempDir dir;
  const fs::path d = dir.path();
  Write(d / "ctl.dat", BuildArchive({{"A\x1b[2JB", Bytes("x")}, {"C\rD\x07", Bytes("y")}}));
  Output r = RunToolCapturing("list " + (d / "ctl.dat").string(), d);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("A\\x1b[2JB"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("C\\x0dD\\x07"), std::string::npos) << r.out;
  r = RunToolCapturing("extract " + (d / "ctl.dat").string() + " " + (d / "out").string(), d);
  EXPECT_NE(r.err.find("A\\x1b[2JB"), std::string::npos) << r.err;
  // The shell expands this before the tool starts: printf turns the octal escapes into the bytes
  // 0x1b and 0x07, and the result, having no blanks, arrives as one argument.
  r = RunToolCapturing("$(printf 'x\\033]0;title\\007')", d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("x\\x1b]0;title\\x07"), std::string::npos) << r.err;
  for (const std::string& said : {r.out, r.err})
    for (char c : said) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << said;
}

// The contact sheet's failures give their reason, one line each.
TEST(Tarvedat, SheetFailuresSayWhy) {
  TempDir dir;
  const fs::path d = dir.path();
  Write(d / "junk.dat", Bytes("not an archive"));
  Write(d / "few.dat", BuildArchive({{"OTHER.BIN", Bytes("x")}}));
  // The last two cases read the same few.dat, which lacks an entry the sheet needs; when the
  // output folder is missing as well, the error about the output path is the one expected.
  const struct {
    std::string args;
    std::string reason;
  } cases[] = {
      {"sheet " + (d / "none.dat").string() + " " + (d / "s.png").string(), "none.dat: No such file or directory"},
      {"sheet " + d.string() + " " + (d / "s.png").string(), "a folder, not a file"},
      {"sheet " + (d / "junk.dat").string() + " " + (d / "s.png").string(), "junk.dat: not the demo's data"},
      {"sheet " + (d / "few.dat").string() + " " + (d / "s.png").string(), "(no entry of that name)"},
      {"sheet " + (d / "few.dat").string() + " " + (d / "no" / "s.png").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    const Output r = RunToolCapturing(c.args, d);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

}  // namespace
