// The tarve program itself, run as a child process: the command line, the
// data folder, the closing text and exit status, the report, identical
// headless recordings, and the window host under a virtual X display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "data/archive.h"
#include "data/program_end.h"
#include "support/demo_fixture.h"
#include "support/module_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string Tarve = std::string(TARVE_BINARY_DIR) + "/tarve";

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs a command line (no quoting needed: our paths hold no spaces) in a
// folder, with no standard input.
Result RunTarve(const std::string& command, const std::string& cwd = ".") {
  TempDir io;
  const std::string out = io.path() + "/out", err = io.path() + "/err";
  const std::string line = "cd " + cwd + " && " + command + " > " + out + " 2> " + err + " < /dev/null";
  const int raw = std::system(line.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFileText(out);
  r.err = ReadFileText(err);
  return r;
}

// Runs a command line with standard error on a terminal of its own (a
// pseudo-terminal) and standard output into a file: answers what the
// terminal received.
std::string RunOnTerminal(const std::string& command) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "(no terminal)";
  const std::string slaveName = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) shown.append(buf, static_cast<std::size_t>(n));
  waitpid(pid, nullptr, 0);
  close(master);
  return shown;
}

bool HasStartupData(const std::string& dir) {
  if (!fs::exists(dir + "/TARVE.MOD") || !OpenArchive(dir + "/TARVE.DAT")) return false;
  bool found = true;
  for (const char* name : {"TARVE.SPR", "BOLA.3DN"}) {
    ArchiveFile f;
    if (OpenEntry(f, name) != EntryOpened) {
      found = false;
    } else {
      CloseEntry(f);
    }
  }
  CloseArchive();
  return found;
}

// The data the build generated, when it holds what the start-up needs; the
// fixture's otherwise (its parts then end at their first missing file).
class RunnableData {
 public:
  RunnableData() {
    if (HasStartupData(TARVE_BINARY_DIR)) {
      path_ = TARVE_BINARY_DIR;
    } else {
      std::cout << "note: the generated data cannot start the demo yet; using the fixture's\n";
      fixture_ = std::make_unique<DemoDataDir>(&entries_);
      path_ = fixture_->path();
    }
  }
  const std::string& path() const { return path_; }
  bool generated() const { return !fixture_; }

 private:
  std::vector<ArchiveInput> entries_ = StartupEntries();
  std::unique_ptr<DemoDataDir> fixture_;
  std::string path_;
};

TEST(Cli, ClosingTextAndStatusForEachKindOfCommandLine) {
  TempDir empty;
  std::vector<ArchiveInput> noSprites = {{"BOLA.3DN", FixtureBall()}};
  DemoDataDir withoutSprites(&noSprites);
  DemoDataDir notData(nullptr);
  WriteFile(notData.path() + "/TARVE.DAT", {'Z', 'I', 'P', 0});
  struct Case {
    std::string args;
    int status;
    std::string out;      // exact standard output, or
    std::string outHas;   // a part of it
    std::string err;      // exact standard error, or
    std::string errHas;   // a part of it
  } cases[] = {
      // The closing text alone on standard output; where the program looked
      // and how the data is made on standard error.
      {"--headless --data " + empty.path(), 1, "Error in file TARVE.DAT\n", "", "",
       "no TARVE.DAT in " + empty.path() + "; the build makes it (./run, or cmake --build build)"},
      {"--headless --data " + withoutSprites.path(), 1, "Error in file TARVE.SPR\n", "", "", ""},
      // A file that is there says why it was not taken.
      {"--headless --data " + notData.path(), 1, "Error in file TARVE.DAT\n", "", "",
       "tarve: TARVE.DAT in " + notData.path() + ": not the demo's data (it does not begin with BIG); the build"},
      // Control bytes of an argument are escaped before they reach a terminal.
      {"--headless \"--$(printf 'x\\033[2J\\r')\"", 2, "", "", "tarve: unknown option '--x\\x1b[2J\\x0d' (try --help)\n",
       ""},
      {"--headless --data \"$(printf 'no\\033]0;t\\007where')\"", 1, "Error in file TARVE.DAT\n", "", "",
       "no TARVE.DAT in no\\x1b]0;t\\x07where;"},
      // A bad command line: one line with the reason, usage kept for --help.
      {"--headless --frobnicate", 2, "", "", "tarve: unknown option '--frobnicate' (try --help)\n", ""},
      {"--headless --part 14", 2, "", "", "tarve: bad value for --part: '14' (try --help)\n", ""},
      {"--headless --video-size small", 2, "", "", "tarve: bad value for --video-size: 'small' (try --help)\n", ""},
      {"--part --headless", 2, "", "", "tarve: --part needs a value (try --help)\n", ""},
      {"--help", 0, "", "usage: tarve", "", ""},
      {"--version", 0, "tarve " TARVE_VERSION "\n", "", "", ""},
      {"--version=1", 2, "", "", "tarve: --version takes no value (try --help)\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunTarve(Tarve + " " + c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.outHas.empty())
      EXPECT_EQ(r.out, c.out);
    else
      EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    if (c.errHas.empty())
      EXPECT_EQ(r.err, c.err);
    else
      EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
  }
}

// Short of file descriptors the system's reason is given, not that the data
// is not the demo's: at every limit that fails the start, the line names
// "Too many open files".
TEST(Cli, FewFileDescriptorsAreSaidAsSuch) {
  RunnableData data;
  int failed = 0;
  for (int limit = 4; limit <= 12; ++limit) {
    SCOPED_TRACE(limit);
    const Result r = RunTarve("sh -c 'ulimit -n " + std::to_string(limit) + "; exec " + Tarve +
                              " --headless --escape-at 0 --data " + data.path() + "'");
    if (r.out.rfind("Error in file TARVE.", 0) != 0) continue;
    ++failed;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Too many open files"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not the demo's data"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
  EXPECT_GT(failed, 0) << "no limit was low enough to fail the start";
}

// Options that would do nothing say so on standard error, and the run goes on.
TEST(Cli, WarnsOfOptionsThatDoNothing) {
  RunnableData data;
  TempDir out;
  const Result r = RunTarve(Tarve + " --headless --part 13 --digest --scale 2 --video-size sharp --shots 1000,900000 --out " +
                            out.path() + " --data " + data.path());
  EXPECT_NE(r.status, 2) << r.err;
  for (const char* warning : {"tarve: warning: --digest does nothing without --report",
                              "tarve: warning: --scale does nothing with --headless",
                              "tarve: warning: --video-size does nothing without --video FILE",
                              "tarve: warning: no shot-900000.png: the run ended at "})
    EXPECT_NE(r.err.find(warning), std::string::npos) << warning << "\n" << r.err;
  if (data.generated()) {
    EXPECT_EQ(r.out, std::string(CreditLine) + "\n");
    EXPECT_TRUE(fs::exists(out.path() + "/shot-1000.png"));
    EXPECT_EQ(r.err.find("shot-1000.png"), std::string::npos) << r.err;
  }
}

// A headless run shows its progress on a terminal, on one line written over
// in place and erased at the end; into a file it writes nothing of it.
TEST(Cli, ProgressLineOnlyOnATerminal) {
  RunnableData data;
  if (!data.generated()) GTEST_SKIP() << "needs the generated data";
  const std::string command = Tarve + " --headless --part 12 --data " + data.path();
  const std::string shown = RunOnTerminal(command);
  EXPECT_NE(shown.find("\rpart 12 of 13, show 0.0 s, 0% done"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\rpart 13 of 13, show "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" left\x1b[K"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "one line, written over";
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
  const Result piped = RunTarve(command);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, std::string(CreditLine) + "\n");
}

// ./run builds in the project's folder and runs the demo in the caller's:
// relative paths on its command line are the caller's.
TEST(Cli, RunStartsTheDemoInTheCallersFolder) {
  RunnableData data;
  if (!data.generated()) GTEST_SKIP() << "needs the generated data";
  TempDir elsewhere;
  const Result r = RunTarve(std::string("TARVE_BUILD=") + TARVE_BINARY_DIR + " " + TARVE_SOURCE_DIR +
                                "/run --headless --part 13 --shots 500 --out shots",
                            elsewhere.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(CreditLine) + "\n");
  EXPECT_TRUE(fs::exists(elsewhere.path() + "/shots/shot-500.png"));
  EXPECT_FALSE(fs::exists(std::string(TARVE_SOURCE_DIR) + "/shots/shot-500.png"));
}

TEST(Cli, DataIsLookedForInTheCurrentFolderThenBesideTheProgram) {
  std::vector<ArchiveInput> noSprites = {{"BOLA.3DN", FixtureBall()}};
  DemoDataDir here(&noSprites);
  TempDir empty, program;
  fs::copy_file(Tarve, program.path() + "/tarve");
  fs::permissions(program.path() + "/tarve", fs::perms::owner_all);
  // Beside the program: an archive without anything in it, and the music.
  WriteFile(program.path() + "/TARVE.DAT", BuildArchive({}));
  WriteFile(program.path() + "/TARVE.MOD", FixtureMusic());
  EXPECT_EQ(RunTarve(program.path() + "/tarve --headless", here.path()).out, "Error in file TARVE.SPR\n");
  EXPECT_EQ(RunTarve(program.path() + "/tarve --headless", empty.path()).out, "Error in file TARVE.SPR\n");
  fs::remove(program.path() + "/TARVE.DAT");
  EXPECT_EQ(RunTarve(program.path() + "/tarve --headless", empty.path()).out, "Error in file TARVE.DAT\n");
}

// An installed prefix: PREFIX/bin/tarve finds PREFIX/share/tarve after the
// current folder and its own, wherever the prefix is; the folders come in
// that order, and a missing archive names all three.
TEST(Cli, InstalledDataIsFoundInShareBesideTheProgram) {
  TempDir prefix, empty;
  const std::string bin = prefix.path() + "/bin", share = prefix.path() + "/share/tarve";
  fs::create_directories(bin);
  fs::create_directories(share);
  fs::copy_file(Tarve, bin + "/tarve");
  fs::permissions(bin + "/tarve", fs::perms::owner_all);
  WriteFile(share + "/TARVE.MOD", FixtureMusic());
  const Result missing = RunTarve(bin + "/tarve --headless", empty.path());
  EXPECT_EQ(missing.out, "Error in file TARVE.DAT\n");
  EXPECT_NE(missing.err.find("no TARVE.DAT in " + fs::canonical(empty.path()).string() + " and " + bin + " and " + share +
                             ";"),
            std::string::npos)
      << missing.err;

  // An empty archive in share: found there (its first missing entry ends the run).
  WriteFile(share + "/TARVE.DAT", BuildArchive({}));
  EXPECT_EQ(RunTarve(bin + "/tarve --headless", empty.path()).out, "Error in file TARVE.SPR\n");
  // The program's own folder comes before share: a ball-only archive there
  // ends at the sprites too, but one with the sprites and no ball at the ball.
  std::vector<ArchiveInput> startup = StartupEntries();
  std::erase_if(startup, [](const ArchiveInput& e) { return e.name == "BOLA.3DN"; });
  WriteFile(bin + "/TARVE.DAT", BuildArchive(startup));
  WriteFile(bin + "/TARVE.MOD", FixtureMusic());
  EXPECT_EQ(RunTarve(bin + "/tarve --headless", empty.path()).out, "Error in file BOLA.3DN\n");
  fs::remove(bin + "/TARVE.DAT");
  EXPECT_EQ(RunTarve(bin + "/tarve --headless", empty.path()).out, "Error in file TARVE.SPR\n");

  // Moved elsewhere, the prefix still finds its data: no path is built in.
  TempDir moved;
  fs::rename(prefix.path() + "/bin", moved.path() + "/bin");
  fs::create_directories(moved.path() + "/share");
  fs::rename(share, moved.path() + "/share/tarve");
  EXPECT_EQ(RunTarve(moved.path() + "/bin/tarve --headless", empty.path()).out, "Error in file TARVE.SPR\n");
}

TEST(Cli, ReportHoldsTheRunsEnd) {
  TempDir empty, out;
  const std::string report = out.path() + "/r.json";
  const Result r = RunTarve(Tarve + " --headless --data " + empty.path() + " --report " + report);
  EXPECT_EQ(r.status, 1);
  const std::string json = ReadFileText(report);
  for (const char* key : {"\"exit_text\": \"Error in file TARVE.DAT\"", "\"exit_status\": 1", "\"virtual_ms\": 0",
                          "\"parts\": []", "\"blocks_in_use\": 0", "\"bytes_in_use\": 0", "\"peak_bytes\": "})
    EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
}

// The files of two folders are the same, name for name and byte for byte.
void ExpectSameFiles(const std::string& a, const std::string& b) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(a)) names.push_back(e.path().filename().string());
  std::size_t countB = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(b)) ++countB;
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(countB, names.size());
  for (const std::string& n : names) {
    ASSERT_TRUE(fs::exists(b + "/" + n)) << n;
    ASSERT_EQ(ReadFileText(a + "/" + n), ReadFileText(b + "/" + n)) << n;
  }
}

TEST(Cli, TwoHeadlessRunsShowIdenticalFrames) {
  RunnableData data;
  // Every frame of the first seconds, and shots across the whole show.
  std::string shots = "0";
  for (int ms = 5000; ms <= 160000; ms += 5000) {
    shots += ',';
    shots += std::to_string(ms);
  }
  const std::vector<std::string> modes = {" --record DIR --escape-at 2500", " --shots " + shots + " --out DIR"};
  for (const std::string& mode : modes) {
    SCOPED_TRACE(mode);
    TempDir a, b, reports;
    std::vector<std::string> texts, json;
    for (const std::string& dir : {a.path(), b.path()}) {
      std::string args = mode;
      args.replace(args.find("DIR"), 3, dir);
      const std::string report = dir + ".json";
      const Result r = RunTarve(Tarve + " --headless --data " + data.path() + args + " --report " + report);
      EXPECT_NE(r.status, 2) << r.err;
      texts.push_back(r.out);
      json.push_back(ReadFileText(report));
      fs::remove(report);
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(json[0].find("\"row\": 0"), std::string::npos) << json[0];
    ExpectSameFiles(a.path(), b.path());
  }
}

TEST(Cli, WindowHostShowsFramesUnderAVirtualDisplay) {
  RunnableData data;
  TempDir out;
  // Without any display the start-up ends with "Need a VGA".
  const Result none = RunTarve("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Tarve + " --sound none --escape-at 500 --data " +
                          data.path());
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "Need a VGA\n");
  EXPECT_NE(none.err.find("--headless"), std::string::npos) << none.err;

  if (RunTarve("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run is not installed (./test installs it)";
  // A window larger than the 1024 x 768 desktop is not opened: a 960 x 720
  // one is, with a warning.
  const std::string report = out.path() + "/r.json";
  const Result r = RunTarve("env -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1024x768x24' " +
                            Tarve + " --sound none --scale 5 --data " + data.path() +
                            " --escape-at 1500 --shots 300,1000 --out " + out.path() + " --report " + report);
  // The window opened: the start-up went past the graphics.
  EXPECT_NE(r.out, "Need a VGA\n") << r.err;
  EXPECT_NE(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("tarve: warning: --scale 5 is larger than the desktop (1024x768); using --scale 3"),
            std::string::npos)
      << r.err;
  if (data.generated()) {
    EXPECT_EQ(r.out, std::string(CreditLine) + "\n") << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::exists(out.path() + "/shot-300.png"));
    EXPECT_TRUE(fs::exists(out.path() + "/shot-1000.png"));
    // Escape at 1.5 s, in the first part, whose own tests of the key come
    // only in some of its loops: the window ends the part within a refresh
    // or two of it all the same (a loaded machine is given a little more).
    // Closing the window and the sound afterwards takes the display thread's
    // turn, which a loaded machine can delay: it is given more.
    const std::string json = ReadFileText(report);
    const std::size_t partEnd = json.find("\"end_ms\": ");
    ASSERT_NE(partEnd, std::string::npos) << json;
    const long partEndMs = std::stol(json.substr(partEnd + 10));
    EXPECT_GE(partEndMs, 1500);
    EXPECT_LT(partEndMs, 1500 + 150) << json;
    const std::size_t at = json.find("\"virtual_ms\": ");
    ASSERT_NE(at, std::string::npos) << json;
    const long endMs = std::stol(json.substr(at + 14));
    EXPECT_GE(endMs, partEndMs);
    EXPECT_LT(endMs, partEndMs + 1000) << json;
  } else {
    EXPECT_EQ(r.out.rfind("Error in file ", 0), 0u) << r.out;  // the first part found no data of its own
  }
}

}  // namespace
