// The tarve program itself, run as a child process: the command line, the
// data folder, the closing text and exit status, the report, identical
// headless recordings, and the window host under a virtual X display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "control/demo.h"
#include "data/archive.h"
#include "support/demo_fixture.h"
#include "support/module_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string Tarve = std::string(TARVE_BINARY_DIR) + "/tarve";

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs a command line (no quoting needed: our paths hold no spaces) in a
// folder, with no standard input.
Result RunTarve(const std::string& command, const std::string& cwd = ".") {
  TempDir io;
  const std::string out = io.path() + "/out", err = io.path() + "/err";
  const std::string line = "cd " + cwd + " && " + command + " > " + out + " 2> " + err + " < /dev/null";
  const int raw = std::system(line.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

bool HasStartupData(const std::string& dir) {
  if (!fs::exists(dir + "/TARVE.MOD") || !OpenArchive(dir + "/TARVE.DAT")) return false;
  bool found = true;
  for (const char* name : {"TARVE.SPR", "BOLA.3DN"}) {
    ArchiveFile f;
    if (OpenEntry(f, name) != 0) {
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
  struct Case {
    std::string args;
    int status;
    std::string out;      // exact standard output, or
    std::string outHas;   // a part of it
    std::string errHas;
  } cases[] = {
      {"--headless --data " + empty.path(), 1, "Error in file TARVE.DAT\n", "", ""},
      {"--headless --data " + withoutSprites.path(), 1, "Error in file TARVE.SPR\n", "", ""},
      {"--headless --frobnicate", 2, "", "", "usage: tarve"},
      {"--headless --part 14", 2, "", "", "usage: tarve"},
      {"--help", 0, "", "usage: tarve", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunTarve(Tarve + " " + c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.outHas.empty())
      EXPECT_EQ(r.out, c.out);
    else
      EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
  }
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

TEST(Cli, ReportHoldsTheRunsEnd) {
  TempDir empty, out;
  const std::string report = out.path() + "/r.json";
  const Result r = RunTarve(Tarve + " --headless --data " + empty.path() + " --report " + report);
  EXPECT_EQ(r.status, 1);
  const std::string json = ReadAll(report);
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
    ASSERT_EQ(ReadAll(a + "/" + n), ReadAll(b + "/" + n)) << n;
  }
}

TEST(Cli, TwoHeadlessRunsShowIdenticalFrames) {
  RunnableData data;
  // Every frame of the first seconds, and shots across the whole show.
  std::string shots = "0";
  for (int ms = 5000; ms <= 160000; ms += 5000) shots += "," + std::to_string(ms);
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
      json.push_back(ReadAll(report));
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
  const Result r = RunTarve("env -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1024x768x24' " +
                            Tarve + " --sound none --scale 2 --data " + data.path() +
                            " --escape-at 1500 --shots 300,1000 --out " + out.path());
  // The window opened: the start-up went past the graphics.
  EXPECT_NE(r.out, "Need a VGA\n") << r.err;
  EXPECT_NE(r.status, 2) << r.err;
  if (data.generated()) {
    EXPECT_EQ(r.out, std::string(CreditLine) + "\n") << r.err;
    EXPECT_TRUE(fs::exists(out.path() + "/shot-300.png"));
    EXPECT_TRUE(fs::exists(out.path() + "/shot-1000.png"));
  } else {
    EXPECT_EQ(r.out.rfind("Error in file ", 0), 0u) << r.out;  // the first part found no data of its own
  }
}

}  // namespace
