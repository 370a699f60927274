// Outputs are whole or absent: the temporary files they are made in, a link
// planted at a temporary name never written through, a disk that fills up
// (a small tmpfs), and every output tried before the show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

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

// A character device, a FIFO with a reader and a standard stream reached
// through a link take the output as it is made, and stay what they were;
// a FIFO no program reads, or a socket, is refused before the show.
TEST(Outputs, DevicesFifosAndStandardStreamsAreWrittenNotReplaced) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  TempDir dir;
  const std::string d = dir.path();
  const bool device = mknod((d + "/nulldev").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo((d + "/unread").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo((d + "/pipe.mp4").c_str(), 0666), 0);
  // The shape of /dev/stdout, in a folder of ours.
  fs::create_symlink("/proc/self/fd/1", d + "/stdout");
  // A socket file nobody listens on.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = d + "/socket";
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", sockPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string option, name;
    bool made;           // the show runs and the output is written
    std::string errHas;  // when refused
  } cases[] = {
      {"--report", "nulldev", true, ""},       {"--wav", "nulldev", true, ""},
      {"--report", "fifo", true, ""},          {"--wav", "fifo", true, ""},
      {"--report", "stdout", true, ""},        {"--wav", "stdout", true, ""},
      {"--report", "unread", false, "no program reads the FIFO"},
      {"--wav", "socket", false, "not a regular file, a character device or a FIFO"},
      {"--video", "pipe.mp4", false, "not into a device or a FIFO"},
  };
  TempDir tools;  // an ffmpeg is found, so the video is refused for its name
  WriteFakeFfmpeg(tools.path(), "exit 0");
  for (const Case& c : cases) {
    if (c.name == "nulldev" && !device) continue;  // mknod not permitted here
    SCOPED_TRACE(c.option + " " + c.name);
    TempDir io;
    // The FIFO's reader keeps what comes through it; it is there (opened,
    // not blocking) before the program looks, and reads until told to stop.
    std::string through;
    std::atomic<bool> stop{false};
    std::thread reader;
    if (c.name == "fifo" && c.made) {
      const int fd = open((d + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(fd, 0);
      reader = std::thread([&, fd] {
        for (bool last = false; !last;) {
          last = stop.load();
          char buf[65536];
          ssize_t n;
          while ((n = read(fd, buf, sizeof buf)) > 0) through.append(buf, static_cast<std::size_t>(n));
          if (!last) usleep(2000);
        }
        close(fd);
      });
    }
    const ChildRun run =
        StartChild(TarveProgram(), {"--headless", "--data", data, "--escape-at", "3000", c.option, d + "/" + c.name},
                   ".", io.path(), tools.path());
    const int status = ExitCode(WaitChild(run.pid, 60000));
    stop = true;
    if (reader.joinable()) reader.join();
    const std::string out = ReadFileText(run.out), err = ReadFileText(run.err);
    if (c.made) {
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(err, "");
      const std::string written = c.name == "fifo" ? through : c.name == "stdout" ? out : std::string();
      if (c.option == "--report" && c.name != "nulldev") {
        EXPECT_NE(written.find("\"exit_status\": 0"), std::string::npos) << written;
      }
      if (c.option == "--wav" && c.name != "nulldev") {
        // The header first, then about three seconds of sound.
        const std::size_t at = written.find("RIFF");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(written.substr(at + 36, 4), "data");
        // A stream's header counts as many bytes as it can: no end is known.
        const auto le32 = [&](std::size_t i) {
          uint32_t v = 0;
          for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(written[i + static_cast<std::size_t>(k)]);
          return v;
        };
        EXPECT_EQ(le32(at + 40), 0xFFFFFFFFu - 36);
        EXPECT_EQ(le32(at + 4), 0xFFFFFFFFu);
        EXPECT_GT(written.size() - at, 44u + 2 * 44100 * 4);
      }
    } else {
      EXPECT_EQ(status, 3);
      EXPECT_NE(err.find(c.errHas), std::string::npos) << err;
      EXPECT_EQ(out, "") << "refused before the show";
    }
    struct stat st{};
    ASSERT_EQ(lstat((d + "/" + c.name).c_str(), &st), 0);
    const bool kept = c.name == "nulldev"  ? S_ISCHR(st.st_mode)
                      : c.name == "stdout" ? S_ISLNK(st.st_mode)
                      : c.name == "socket" ? S_ISSOCK(st.st_mode)
                                           : S_ISFIFO(st.st_mode);
    EXPECT_TRUE(kept) << "replaced by a file of mode " << std::oct << st.st_mode;
    EXPECT_TRUE(LeftoverTemporaries(d).empty());
  }
  close(sock);
}

// Two outputs that would write one file, or an output that would write a
// file the run reads, are refused before the show with one line naming
// both, however the names are spelt.
TEST(Outputs, NamesOfOneFileAreRefusedBeforeTheShow) {
  TempDir dir;
  const std::string d = dir.path();
  WriteText(d + "/TARVE.DAT", "the archive");
  WriteText(d + "/TARVE.MOD", "the music");
  WriteText(d + "/a.wav", "an earlier run's");
  fs::create_directories(d + "/sub");
  fs::create_directories(d + "/rec");
  fs::create_symlink(d + "/a.wav", d + "/link.wav");
  fs::create_symlink(d, d + "/here");
  struct Case {
    std::vector<std::string> args;
    std::string first, second;  // both named in the message
  } cases[] = {
      {{"--wav", "same", "--report", "same"}, "--wav same", "--report same"},
      {{"--wav", "x.wav", "--report", "./x.wav"}, "--wav x.wav", "--report ./x.wav"},
      {{"--wav", "x.wav", "--report", "sub/../x.wav"}, "--wav x.wav", "sub/../x.wav"},
      {{"--wav", "a.wav", "--report", "link.wav"}, "--wav a.wav", "--report link.wav"},
      {{"--wav", "new.wav", "--report", "here/new.wav"}, "--wav new.wav", "here/new.wav"},
      {{"--record", "rec", "--wav", "rec/audio.wav"}, "--record rec", "--wav rec/audio.wav"},
      {{"--record", "fresh", "--wav", "fresh/audio.wav"}, "--record fresh", "--wav fresh/audio.wav"},
      {{"--record", "rec", "--report", "rec/./frame-000004.png"}, "--record rec", "frame-000004.png"},
      {{"--shots", "1000", "--out", "sub", "--wav", "sub/shot-1000.png"}, "--shots 1000", "--wav sub/shot-1000.png"},
      {{"--shots", "1000", "--out", "shots", "--report", "./shots"}, "--out shots", "--report ./shots"},
      {{"--wav", "TARVE.MOD"}, "--wav TARVE.MOD", "TARVE.MOD"},
      {{"--report", "./here/TARVE.DAT"}, "--report ./here/TARVE.DAT", "TARVE.DAT"},
      {{"--record", ".", "--report", "audio.wav"}, "--record .", "--report audio.wav"},
      {{"--flash-report", "f.json", "--report", "./f.json"}, "--flash-report f.json", "--report ./f.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3 % c.args.size()]);
    TempDir io;
    std::vector<std::string> args = {"--headless", "--data", d};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildRun run = StartChild(TarveProgram(), args, d, io.path());
    EXPECT_EQ(ExitCode(WaitChild(run.pid, 20000)), 3);
    const std::string err = ReadFileText(run.err);
    EXPECT_NE(err.find(c.first), std::string::npos) << err;
    EXPECT_NE(err.find(c.second), std::string::npos) << err;
    EXPECT_EQ(Count(err, "\n"), 1u) << err;
    EXPECT_EQ(ReadFileText(run.out), "");
  }
  EXPECT_EQ(ReadFileText(d + "/TARVE.DAT"), "the archive");
  EXPECT_EQ(ReadFileText(d + "/TARVE.MOD"), "the music");
  EXPECT_EQ(ReadFileText(d + "/a.wav"), "an earlier run's");
  EXPECT_FALSE(fs::exists(d + "/fresh"));
  EXPECT_FALSE(fs::exists(d + "/shots"));
  EXPECT_TRUE(fs::is_empty(d + "/rec"));
  EXPECT_TRUE(LeftoverTemporaries(d).empty());
}

// Names up to the system's limit on a name are taken, though the temporary
// file's name adds to them: it keeps the name's ending, and fits.
TEST(OutputFile, TakesNamesUpToTheLimit) {
  TempDir dir;
  for (std::size_t length : {200u, 241u, 242u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 5, 'n') + ".json";
    const std::string path = dir.path() + "/" + name;
    const std::string temp = fs::path(TemporaryNameFor(path, "abcdef")).filename().string();
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(temp.starts_with(".tarve-abcdef-")) << temp;
    EXPECT_TRUE(temp.ends_with(".json")) << temp;
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(path, error)) << error;
    ASSERT_TRUE(out.Write("whole", 5));
    ASSERT_TRUE(out.Commit(error)) << error;
    EXPECT_EQ(ReadFileText(path), "whole");
  }
  EXPECT_TRUE(LeftoverTemporaries(dir.path()).empty());
}

// Past a file-size limit every output fails as on a full disk: each file
// that failed said once ("File too large"), status 3, the show ended, no
// temporary file left; the program is not ended by SIGXFSZ.
TEST(Outputs, AFileSizeLimitFailsTheOutputWithOneMessage) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  const std::vector<std::string> cases[] = {
      {"--wav", "show.wav"},
      {"--record", "rec"},
      {"--shots", "1000,2000,3000", "--out", "shots"},
      {"--report", "r.json"},
  };
  for (const std::vector<std::string>& c : cases) {
    SCOPED_TRACE(c[0]);
    TempDir out, io;
    std::vector<std::string> args = {"--headless", "--data", data, "--escape-at", "5000"};
    args.insert(args.end(), c.begin(), c.end());
    // Each output's first file is larger than this; the closing text and a
    // message are not.
    const ChildRun run = StartChild(TarveProgram(), args, out.path(), io.path(), "", [] {
      const rlimit limit{600, 600};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    const int status = WaitChild(run.pid, 60000);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // One line for the output (--record: its frames, and its sound).
    const std::string err = ReadFileText(run.err);
    EXPECT_GE(Count(err, "File too large"), 1u) << err;
    EXPECT_LE(Count(err, "File too large"), c[0] == "--record" ? 2u : 1u) << err;
    EXPECT_EQ(Count(err, "\n"), Count(err, "File too large")) << err;
    EXPECT_TRUE(LeftoverTemporaries(out.path()).empty());
    EXPECT_FALSE(fs::exists(out.path() + "/" + c[1]) && fs::is_regular_file(out.path() + "/" + c[1]));
  }
}

// A run that claims a record folder holds it for the whole run: another
// run into the folder, started while it runs, is refused before its show,
// and the folder is free again once the holder is gone.
TEST(Outputs, ARecordFolderHeldByAnotherRunIsRefused) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  TempDir out;
  const std::string rec = out.path() + "/rec";
  fs::create_directories(rec);
  const int held = open(rec.c_str(), O_RDONLY | O_DIRECTORY);  // as a run records into it
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const std::vector<std::string> args = {"--headless", "--data", data, "--escape-at", "200", "--record", rec};
  {
    TempDir io;
    const ChildRun run = StartChild(TarveProgram(), args, ".", io.path());
    EXPECT_EQ(ExitCode(WaitChild(run.pid, 20000)), 3);
    EXPECT_NE(ReadFileText(run.err).find("another run records into the folder"), std::string::npos)
        << ReadFileText(run.err);
    EXPECT_EQ(ReadFileText(run.out), "");
    EXPECT_TRUE(fs::is_empty(rec));
  }
  close(held);
  {
    TempDir io;
    const ChildRun run = StartChild(TarveProgram(), args, ".", io.path());
    EXPECT_EQ(ExitCode(WaitChild(run.pid, 60000)), 0) << ReadFileText(run.err);
    EXPECT_TRUE(fs::exists(rec + "/frame-000000.png"));
  }
  // Two runs started together: one records, the other is refused.
  TempDir both;
  const std::vector<std::string> slow = {"--headless", "--data", data, "--escape-at", "3000", "--record",
                                         both.path() + "/rec"};
  TempDir io1, io2;
  const ChildRun first = StartChild(TarveProgram(), slow, ".", io1.path());
  const ChildRun second = StartChild(TarveProgram(), slow, ".", io2.path());
  const int a = ExitCode(WaitChild(first.pid, 60000)), b = ExitCode(WaitChild(second.pid, 60000));
  EXPECT_EQ(std::min(a, b), 0);
  EXPECT_EQ(std::max(a, b), 3);
}

// The messages of outputs that fail: a read-only disk is named as the
// cause, and shots on a full disk give one failure, not a warning for
// every shot the ended show did not reach.
TEST(Outputs, AFailedOutputGivesOneLineWithTheRealCause) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  SmallDisk disk(64);
  if (!disk.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  fs::create_directories(disk.path() + "/full");
  SmallDisk readOnly(64);
  if (!readOnly.ok() || mount(nullptr, readOnly.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot make a read-only tmpfs here";
  const std::string ro = readOnly.path();
  std::string manyShots = "1000";
  for (int ms = 2000; ms <= 150000; ms += 1000) {
    manyShots += ',';
    manyShots += std::to_string(ms);
  }
  FillUp(disk.path());
  struct Case {
    std::vector<std::string> args;
    std::string errHas;
  } cases[] = {
      {{"--record", ro + "/rec"}, "Read-only file system"},
      {{"--shots", "1000", "--out", ro + "/shots"}, "Read-only file system"},
      {{"--wav", ro + "/a.wav"}, "Read-only file system"},
      {{"--report", ro + "/r.json"}, "Read-only file system"},
      {{"--shots", manyShots, "--out", disk.path() + "/full"}, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    TempDir io;
    std::vector<std::string> args = {"--headless", "--data", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildRun run = StartChild(TarveProgram(), args, ".", io.path());
    EXPECT_EQ(ExitCode(WaitChild(run.pid, 60000)), 3);
    const std::string err = ReadFileText(run.err);
    EXPECT_NE(err.find(c.errHas), std::string::npos) << err;
    EXPECT_EQ(Count(err, "\n"), 1u) << err;
  }
  EXPECT_TRUE(LeftoverTemporaries(disk.path()).empty());
}

// --record onto a disk that fills up: the folder holds an unbroken run of
// frames from the first, and the message names the first frame missing.
TEST(Outputs, ARecordOnAFullDiskLeavesAnUnbrokenRunOfFrames) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    SmallDisk disk(2048);
    if (!disk.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    TempDir io;
    const ChildRun run =
        StartChild(TarveProgram(), {"--headless", "--data", data, "--record", disk.path() + "/rec"}, ".", io.path());
    EXPECT_EQ(ExitCode(WaitChild(run.pid, 120000)), 3);
    std::vector<int> frames;
    for (const auto& e : fs::directory_iterator(disk.path() + "/rec")) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("frame-")) frames.push_back(std::stoi(name.substr(6, 6)));
    }
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames.back(), static_cast<int>(frames.size()) - 1) << "a hole among the frames";
    char missing[32];
    std::snprintf(missing, sizeof missing, "rec/frame-%06d.png", static_cast<int>(frames.size()));
    const std::string err = ReadFileText(run.err);
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    EXPECT_EQ(Count(err, "rec/frame-"), 1u) << err;
    EXPECT_TRUE(LeftoverTemporaries(disk.path()).empty());
  }
}

// Started with its standard streams closed, the program takes none of their
// numbers for a file of its own: the warnings and the closing text it
// writes there never reach the report.
TEST(Outputs, ClosedStandardStreamsLeaveTheReportAlone) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  TempDir out, io;
  const std::string report = out.path() + "/r.json";
  // A shot past the end of the run: a warning on standard error at the end.
  const ChildRun run =
      StartChild(TarveProgram(), {"--headless", "--data", data, "--escape-at", "500", "--shots", "999999", "--report",
                                  report},
                 ".", io.path(), "", [] {
                   close(0);
                   close(1);
                   close(2);
                 });
  EXPECT_EQ(ExitCode(WaitChild(run.pid, 30000)), 0);
  const std::string json = ReadFileText(report);
  EXPECT_TRUE(json.starts_with("{\n  \"exit_text\": ")) << json.substr(0, 200);
  EXPECT_EQ(json.find("tarve:"), std::string::npos) << json.substr(0, 200);
  EXPECT_EQ(json.find("MIDAS by Sahara Surfers\n"), std::string::npos) << "the closing text in the report";
}
