// Outputs are whole or absent: the temporary files they are made in, a link
// planted at a temporary name never written through, a disk that fills up
// (a small tmpfs), and every output tried before the show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/outputs/output_file.h"
#include "platform/outputs/png_writer.h"
#include "platform/report.h"
#include "platform/outputs/wav_writer.h"
#include "support/archive_fixture.h"
#include "support/child_process.h"
#include "support/module_fixture.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Fills the disk to its last byte.
void FillUp(const std::string& dir) {
  std::ofstream f(dir + "/filler", std::ios::binary);
  const std::vector<char> block(4096, 'x');
  for (int i = 0; i < 100000 && f.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {
  }
}

}  // namespace

TEST(OutputFile, AppearsWholeWhenCommittedAndNeverThroughAPlantedName) {
  TempDir dir;
  const std::string path = dir.path() + "/r.json", victim = dir.path() + "/victim";
  WriteText(victim, "victim");
  // Another user's link and file at the first two temporary names tried.
  fs::create_symlink(victim, TemporaryNameFor(path, "planted"));
  WriteText(TemporaryNameFor(path, "taken"), "theirs");
  SetNextTemporaryTags({"planted", "taken"});
  {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(path, error)) << error;
    ASSERT_TRUE(out.Write("whole", 5));
    EXPECT_FALSE(fs::exists(path));  // nothing under the name until it is whole
    ASSERT_TRUE(out.Commit(error)) << error;
  }
  EXPECT_EQ(ReadFileText(path), "whole");
  EXPECT_EQ(ReadFileText(victim), "victim");
  EXPECT_TRUE(fs::is_symlink(TemporaryNameFor(path, "planted")));
  EXPECT_EQ(ReadFileText(TemporaryNameFor(path, "taken")), "theirs");
  EXPECT_EQ(LeftoverTemporaries(dir.path()).size(), 2u);  // the two planted ones only

  // Not committed: nothing is left, and an earlier file of the name stays.
  {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(path, error)) << error;
    out.Write("half", 4);
  }
  EXPECT_EQ(ReadFileText(path), "whole");
  EXPECT_EQ(LeftoverTemporaries(dir.path()).size(), 2u);
}

// Each writer on a full disk: it answers false with the system's reason,
// and leaves no file under its name and no temporary file.
TEST(Outputs, AFullDiskLeavesNoFileAndSaysWhy) {
  SmallDisk disk(64);
  if (!disk.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  TempDir data;
  std::vector<uint8_t> noise(64000), palette(768, 21);
  std::mt19937 random(5);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  WriteFile(data.path() + "/A.DAT", BuildArchive({{"NOISE.BIN", noise}}));

  struct Case {
    const char* what;
    std::string file;  // the output's name on the disk
    std::function<std::string()> write;  // the error message, empty on success
  } cases[] = {
      {"wave file", "a.wav",
       [&] {
         WavWriter w;
         std::string error;
         if (!w.Open(disk.path() + "/a.wav", 44100, 2, error)) return error;
         std::vector<int16_t> second(2 * 44100, 1000);
         for (int i = 0; i < 4; ++i) w.Write(second.data(), 44100);
         return w.Close(error) ? std::string() : error;
       }},
      {"PNG", "a.png",
       [&] {
         std::string error;
         testing::internal::CaptureStderr();
         const bool ok = WriteIndexedPng(disk.path() + "/a.png", noise.data(), 320, 200, palette.data(), &error);
         EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "libpng says nothing itself";
         return ok ? std::string() : error;
       }},
      {"report (short: the failure shows only at the close)", "r.json",
       [&] {
         OutputFile f;
         std::string error;
         if (!f.Open(disk.path() + "/r.json", error)) return error;
         return WriteReport(f, RunReport{}, error) ? std::string() : error;
       }},
      {"tarvedat extract", "out/NOISE.BIN",
       [&] {
         TempDir io;
         const ChildRun run =
             StartChild(TarvedatProgram(), {"extract", data.path() + "/A.DAT", disk.path() + "/out"}, ".", io.path());
         const int status = WaitChild(run.pid, 20000);
         return ExitCode(status) == 1 ? ReadFileText(run.err) : std::string();
       }},
  };
  FillUp(disk.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = c.write();
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(disk.path() + "/" + c.file));
    EXPECT_TRUE(LeftoverTemporaries(disk.path()).empty());
  }
}

// The whole demo recording onto a disk that fills up: each failure is said
// once, the show ends there through its normal end, the report says status 3
// and the disk holds only whole files.
TEST(Outputs, AFullDiskEndsTheShowWithOneMessage) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  SmallDisk disk(768);
  if (!disk.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  TempDir io;
  const std::string report = io.path() + "/r.json";
  const ChildRun run = StartChild(TarveProgram(),
                                  {"--headless", "--data", data, "--record", disk.path() + "/rec", "--wav",
                                   disk.path() + "/show.wav", "--report", report},
                                  ".", io.path());
  const int status = WaitChild(run.pid, 120000);
  EXPECT_EQ(ExitCode(status), 3);
  // Each output that failed is said once: the frames, and the wave files
  // that could not be finished either.
  const std::string err = ReadFileText(run.err);
  EXPECT_EQ(Count(err, "rec/frame-"), 1u) << err;
  EXPECT_LE(Count(err, "show.wav"), 1u) << err;
  EXPECT_LE(Count(err, "audio.wav"), 1u) << err;
  EXPECT_EQ(Count(err, "\n"), Count(err, "No space left on device")) << err;
  EXPECT_EQ(ReadFileText(run.out), "TARVE by Mossy Gate\r\n\r\nMIDAS by Sahara Surfers\n");
  const std::string json = ReadFileText(report);
  EXPECT_NE(json.find("\"exit_status\": 3"), std::string::npos) << json;
  const std::size_t at = json.find("\"virtual_ms\": ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::stoul(json.substr(at + 14)), 60000u) << "the show went on after the failure";
  EXPECT_TRUE(LeftoverTemporaries(disk.path()).empty());
  EXPECT_FALSE(fs::exists(disk.path() + "/show.wav") && fs::exists(disk.path() + "/rec/audio.wav"));
}

// Outputs that cannot be made are found before the show: status 3, the
// reason on standard error, no show (no closing text), nothing written.
TEST(Outputs, AnOutputThatCannotBeMadeIsRefusedBeforeTheShow) {
  TempDir dir;
  const std::string d = dir.path();
  WriteText(d + "/plain", "a file, not a folder");
  fs::create_directories(d + "/used");
  WriteText(d + "/used/frame-000003.png", "an earlier run's");
  struct Case {
    std::vector<std::string> args;
    std::string errHas;
  } cases[] = {
      {{"--report", d + "/missing/r.json"}, "--report"},
      {{"--report", d + "/plain/r.json"}, "--report"},
      {{"--report", d + "/used"}, "Is a directory"},
      {{"--wav", d + "/plain/a.wav"}, "a.wav"},
      {{"--record", d + "/plain/rec"}, "--record"},
      {{"--shots", "1000", "--out", d + "/plain/shots"}, "--out"},
      {{"--record", d + "/used"}, "holds frames already"},
      {{"--video", d + "/plain/v.mp4"}, "v.mp4"},
  };
  TempDir tools;  // an ffmpeg is found, so the video fails at its own file
  WriteFakeFfmpeg(tools.path(), "exit 0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    TempDir io;
    std::vector<std::string> args = {"--headless", "--data", d};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildRun run = StartChild(TarveProgram(), args, ".", io.path(), tools.path());
    EXPECT_EQ(ExitCode(WaitChild(run.pid, 20000)), 3);
    EXPECT_NE(ReadFileText(run.err).find(c.errHas), std::string::npos) << ReadFileText(run.err);
    EXPECT_EQ(ReadFileText(run.out), "");
  }
  EXPECT_EQ(ReadFileText(d + "/used/frame-000003.png"), "an earlier run's");
  EXPECT_TRUE(LeftoverTemporaries(d).empty());
}

// Standard output closed before the closing text is printed: the program
// is not ended by SIGPIPE, and the report is written.
TEST(Outputs, AClosedStandardOutputLosesNoReport) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  TempDir io;
  const std::string report = io.path() + "/r.json";
  // The reader ends at once; the demo writes its closing text after part 13.
  const std::string line = "bash -c '" + TarveProgram() + " --headless --data " + data + " --part 13 --report " +
                           report + " 2>/dev/null | true; exit ${PIPESTATUS[0]}'";
  const int status = std::system(line.c_str());
  EXPECT_EQ(ExitCode(status), 0);
  EXPECT_NE(ReadFileText(report).find("\"exit_status\": 0"), std::string::npos) << ReadFileText(report);
}
