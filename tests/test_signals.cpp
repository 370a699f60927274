// SIGINT, SIGTERM and SIGHUP end the program through its normal end: into a
// running show with every kind of output, and into the sound set-up menu on
// a pseudo-terminal. The program then ends by the signal itself.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/archive_fixture.h"
#include "support/child_process.h"
#include "support/demo_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* CreditText = "TARVE by Mossy Gate\r\n\r\nMIDAS by Sahara Surfers";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// A whole PNG ends with its IEND chunk.
bool WholePng(const std::string& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  static const uint8_t end[] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  return b.size() > 20 && std::memcmp(b.data() + b.size() - 8, end, 8) == 0;
}

struct Signal {
  int number;
  const char* name;
} const EndSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

}  // namespace

TEST(Signals, EndARunningShowWithEveryOutputFinished) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  for (const Signal& s : EndSignals) {
    SCOPED_TRACE(s.name);
    TempDir out, io, tools;
    // An ffmpeg that takes the picture and writes its outputs.
    WriteFakeFfmpeg(tools.path(),
                    "for a; do last=$a; done\n"
                    "out=${last#file:}\n"
                    "case \" $* \" in\n"
                    "  *' pipe:0 '*) cat > /dev/null; printf picture > \"$out\" ;;\n"
                    "  *) printf 'whole video' > \"$out\" ;;\n"
                    "esac");
    const std::string o = out.path();
    std::ofstream(o + "/r.json") << "an earlier run's report";
    const ChildRun run = StartChild(TarveProgram(),
                                    {"--headless", "--data", data, "--wav", o + "/s.wav", "--record", o + "/rec",
                                     "--video", o + "/show.mp4", "--report", o + "/r.json"},
                                    ".", io.path(), tools.path());
    ASSERT_TRUE(WaitForFile(o + "/rec/frame-000020.png", 30000)) << ReadFileText(run.err);
    // To the program's whole process group, as a terminal sends Ctrl-C: the
    // encoder, in a group of its own, goes on to the end of its input.
    kill(-run.pid, s.number);
    const int status = WaitChild(run.pid, 30000);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << ReadFileText(run.err);
    EXPECT_EQ(WTERMSIG(status), s.number);
    EXPECT_EQ(ReadFileText(run.out), std::string(CreditText) + "\n");
    EXPECT_EQ(ReadFileText(run.err), "");

    const std::string report = ReadFileText(o + "/r.json");
    EXPECT_NE(report.find("\"exit_status\": " + std::to_string(128 + s.number)), std::string::npos) << report;
    for (const std::string& wav : {o + "/s.wav", o + "/rec/audio.wav"}) {
      const std::vector<uint8_t> b = ReadBytes(wav);
      ASSERT_GT(b.size(), 44u + 4 * 4410) << wav;  // at least a tenth of a second of sound
      EXPECT_EQ(Le32(b, 4), b.size() - 8) << wav;
      EXPECT_EQ(Le32(b, 40), b.size() - 44) << wav;
    }
    EXPECT_EQ(ReadFileText(o + "/show.mp4"), "whole video");
    int frames = 0;
    for (const auto& e : fs::directory_iterator(o + "/rec")) {
      if (e.path().extension() != ".png") continue;
      ++frames;
      EXPECT_TRUE(WholePng(e.path().string())) << e.path();
    }
    EXPECT_GE(frames, 21);
    EXPECT_EQ(LeftoverTemporaries(o), std::vector<std::string>{});
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(o)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.json", "rec", "s.wav", "show.mp4"}));
  }
}

// The menu puts the terminal in raw mode; a signal while it waits for a key
// cancels it, so the terminal gets its settings back, the closing text is
// printed and the report written.
TEST(Signals, InTheSoundMenuLeaveTheTerminalAsItWas) {
  const std::vector<ArchiveInput> entries = StartupEntries();
  DemoDataDir data(&entries);
  for (const Signal& s : EndSignals) {
    SCOPED_TRACE(s.name);
    TempDir out;
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const std::string report = out.path() + "/r.json";
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(master);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execl(TarveProgram().c_str(), TarveProgram().c_str(), "--data", data.path().c_str(), "--report",
            report.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Everything the program shows, read while it runs.
    std::string shown;
    auto readFor = [&](int ms, const std::function<bool()>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (!done() && std::chrono::steady_clock::now() < end) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) == 1) {
          char buf[512];
          const ssize_t n = read(master, buf, sizeof buf);
          if (n > 0) shown.append(buf, static_cast<std::size_t>(n));
        }
      }
    };
    readFor(10000, [&] { return shown.find("Esc or q cancels") != std::string::npos; });
    ASSERT_NE(shown.find("TARVE sound set-up"), std::string::npos) << shown;
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & ECHO, 0u) << "the menu reads keys one by one";

    kill(pid, s.number);
    int status = 0;
    readFor(10000, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
    // What it wrote last, still in the terminal's buffer.
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 100) == 1;) {
      char buf[512];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      shown.append(buf, static_cast<std::size_t>(n));
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    close(master);
    close(slave);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << shown;
    EXPECT_EQ(WTERMSIG(status), s.number);
    EXPECT_NE(shown.find("MIDAS by Sahara Surfers"), std::string::npos) << shown;
    EXPECT_NE(ReadFileText(report).find("\"exit_status\": " + std::to_string(128 + s.number)), std::string::npos);
  }
}

// A signal ignored when the program starts (nohup, a background job of a
// shell) stays ignored: the show goes on to its end as asked.
TEST(Signals, OneIgnoredAtStartStaysIgnored) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  for (const Signal& s : EndSignals) {
    SCOPED_TRACE(s.name);
    TempDir out, io;
    const int number = s.number;
    const ChildRun run = StartChild(TarveProgram(),
                                    {"--headless", "--data", data, "--escape-at", "6000", "--record",
                                     out.path() + "/rec", "--report", out.path() + "/r.json"},
                                    ".", io.path(), "", [number] { signal(number, SIG_IGN); });
    ASSERT_TRUE(WaitForFile(out.path() + "/rec/frame-000020.png", 30000)) << ReadFileText(run.err);
    kill(run.pid, s.number);
    const int status = WaitChild(run.pid, 60000);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string report = ReadFileText(out.path() + "/r.json");
    const std::size_t at = report.find("\"virtual_ms\": ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_GE(std::stoul(report.substr(at + 14)), 6000u) << "the show ran to the Escape asked for";
  }
}

// A second signal while the program ends skips the waiting, yet leaves no
// temporary file and no encoder running: here it comes while ffmpeg puts
// the video together, which never ends by itself.
TEST(Signals, ASecondSignalLeavesNoTemporariesAndNoEncoder) {
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "no generated data";
  for (const Signal& s : EndSignals) {
    SCOPED_TRACE(s.name);
    TempDir out, io, tools;
    const std::string o = out.path(), muxing = tools.path() + "/muxing";
    // The encoders take their input and write their files; the muxer writes
    // part of the video, says its number and waits.
    WriteFakeFfmpeg(tools.path(),
                    "for a; do last=$a; done\n"
                    "out=${last#file:}\n"
                    "case \" $* \" in\n"
                    "  *' pipe:0 '*) cat > /dev/null; printf picture > \"$out\" ;;\n"
                    "  *) printf 'half a video' > \"$out\"; echo $$ > " + muxing + ".part; mv " + muxing +
                        ".part " + muxing + "; exec sleep 60 ;;\n"
                    "esac");
    const ChildRun run = StartChild(TarveProgram(),
                                    {"--headless", "--data", data, "--wav", o + "/s.wav", "--record", o + "/rec",
                                     "--video", o + "/show.mp4", "--report", o + "/r.json"},
                                    ".", io.path(), tools.path());
    ASSERT_TRUE(WaitForFile(o + "/rec/frame-000020.png", 30000)) << ReadFileText(run.err);
    kill(run.pid, s.number);
    ASSERT_TRUE(WaitForFile(muxing, 30000)) << ReadFileText(run.err);
    const pid_t muxer = std::stoi(ReadFileText(muxing));
    kill(run.pid, s.number);
    const int status = WaitChild(run.pid, 10000);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), s.number);
    EXPECT_EQ(LeftoverTemporaries(o), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(o + "/show.mp4"));
    EXPECT_FALSE(fs::exists(o + "/r.json"));
    // Ended and waited for, not left writing (nor a zombie of ours).
    EXPECT_NE(kill(muxer, 0), 0) << "the muxer " << muxer << " still runs";
    if (kill(muxer, 0) == 0) kill(muxer, SIGKILL);
  }
}
