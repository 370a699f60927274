// tarve: the demo. Chooses the host from the command line, finds the data and
// runs the demo. The exit status is the demo's own (2 for a bad command
// line), 3 when an output asked for could not be made (checked before the
// show, and at every write), and after SIGINT, SIGTERM or SIGHUP the
// program ends by that signal once its normal end has run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "control/demo.h"
#include "control/timer.h"
#include "data/archive.h"
#include "data/memory.h"
#include "data/printable.h"
#include "data/program_end.h"
#include "parts/show_parts.h"
#include "platform/early_end.h"
#include "platform/flash_run.h"
#include "platform/outputs/frame_capture.h"
#include "platform/outputs/output_names.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/options.h"
#include "platform/progress_line.h"
#include "platform/report.h"
#include "platform/run_outputs.h"
#include "platform/window/window_host.h"

namespace {

namespace fs = std::filesystem;

// --data, else the current folder when it holds the archive, else the
// program's own folder when that does, else ../share/tarve beside the
// program (an installed prefix, wherever it was moved), else the current
// folder. `searched` gets the folders looked in.
std::string FindDataDirectory(const Options& o, std::vector<std::string>& searched) {
  if (!o.dataDir.empty()) {
    searched = {o.dataDir};
    return o.dataDir;
  }
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  searched = {here.string()};
  if (fs::exists("TARVE.DAT", ec)) return ".";
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  const fs::path bin = exe.parent_path();
  const fs::path shared = (bin / ".." / "share" / "tarve").lexically_normal();
  for (const fs::path& dir : {bin, shared}) {
    if (std::find(searched.begin(), searched.end(), dir.string()) == searched.end()) searched.push_back(dir.string());
    if (fs::exists(dir / "TARVE.DAT", ec)) return dir.string();
  }
  return ".";
}

// Beside "Error in file TARVE.DAT" (or TARVE.MOD) on standard output: where
// the program looked and how the data is made, or, for a file that is there,
// why it could not be taken (the music's loader says that itself).
void ExplainMissingData(const std::vector<std::string>& searched) {
  for (const char* file : {"TARVE.DAT", "TARVE.MOD"}) {
    if (ExitMessage != std::string("Error in file ") + file) continue;
    std::string where;
    bool present = false;
    for (const std::string& dir : searched) {
      where += (where.empty() ? "" : " and ") + dir;
      std::error_code ec;
      present = present || fs::exists(fs::path(dir) / file, ec);
    }
    if (!present) {
      std::fprintf(stderr,
                   "tarve: no %s in %s; the build makes it (./run, or cmake --build build), then "
                   "--data build names its folder\n",
                   Printable(file).c_str(), Printable(where).c_str());
    } else if (std::string(file) == "TARVE.DAT") {
      const std::string& problem = ArchiveOpenProblem();
      const bool data = problem.rfind("not the demo's data", 0) == 0;
      std::fprintf(stderr, "tarve: %s in %s: %s%s\n", file, Printable(where).c_str(),
                   problem.empty() ? "cannot be read" : problem.c_str(),
                   data ? "; the build makes it again (./run, or cmake --build build), then --data build" : "");
    }
  }
}

// The progress line of a headless run on a terminal.
ProgressLine* progressLine = nullptr;

void ShowProgress() {
  const int first = FirstPartRow < 0 ? 0 : FirstPartRow;
  const int row = CurrentPart < first ? first : CurrentPart;
  uint64_t total = 0, done = 0;
  for (int r = first; r < PartCount; ++r) {
    total += PartTable[r].length;
    if (r < row) done += PartTable[r].length;
  }
  done += std::min<uint64_t>(PartTicks.load(), PartTable[row].length);
  Progress p;
  p.part = row + 1;
  p.showMs = TheHost().ClockMicros() / 1000;
  p.done = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  progressLine->Update(p);
}

void ClearProgress() { progressLine->Clear(); }

// A standard stream closed by the caller gets /dev/null, so that no file
// the program opens later (a pipe, an output's temporary file) takes its
// number and receives the closing text or the messages.
void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  CatchEndSignals();
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "tarve: %s (try --help)\n", Printable(error).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("tarve " TARVE_VERSION);
    return 0;
  }
  for (const std::string& w : OptionWarnings(options)) std::fprintf(stderr, "tarve: warning: %s\n", Printable(w).c_str());
  SetCommandLine(options);
  ReportTimeFrames(!options.reportFile.empty());
  std::vector<std::string> searched;
  const std::string dataDir = FindDataDirectory(options, searched);
  SetDataDirectory(dataDir);
  ProgressLine progress(STDERR_FILENO);

  // No two outputs write one file, and none writes what the run reads.
  OutputNames names;
  names.reportFile = options.reportFile;
  names.recordDir = options.recordDir;
  names.shotsDir = options.outDir;
  names.shotsMs = options.shotsMs;
  names.wavFile = options.wavFile;
  names.videoFile = options.videoFile;
  names.flashReportFile = options.flashReportFile;
  for (const char* file : {"TARVE.DAT", "TARVE.MOD"}) names.inputs.push_back((fs::path(dataDir) / file).string());
  if (!OutputNamesApart(names, error)) {
    std::fprintf(stderr, "tarve: %s\n", Printable(error).c_str());
    return OutputFailureStatus;
  }

  // Every output is made (or its folder tried) before the show.
  OutputFile reportFile;
  if (!options.reportFile.empty() && !reportFile.Open(options.reportFile, error)) {
    std::fprintf(stderr, "tarve: --report: %s\n", Printable(error).c_str());
    return OutputFailureStatus;
  }
  FlashRun flashRun;
  if (!flashRun.Open(options, error)) {
    std::fprintf(stderr, "tarve: %s\n", error.c_str());
    return OutputFailureStatus;
  }
  if (!PrepareCaptureFolders(CaptureOf(options), error)) {
    std::fprintf(stderr, "tarve: %s\n", Printable(error).c_str());
    return OutputFailureStatus;
  }

  std::unique_ptr<Host> host;
  if (options.headless) {
    HeadlessSettings s;
    s.capture = CaptureOf(options);
    s.seed = options.seed;
    s.recording.recordDir = options.recordDir;
    s.recording.wavFile = options.wavFile;
    s.recording.videoFile = options.videoFile;
    s.recording.videoSize = options.videoSharp ? VideoSize::Sharp : VideoSize::Native;
    s.flash = flashRun.Analyser();
    if (progress.Active()) {
      progressLine = &progress;
      s.afterPresent = ShowProgress;
      s.beforeText = ClearProgress;
    }
    auto headless = std::make_unique<HeadlessHost>(s);
    if (!headless->StartRecording(error)) {
      std::fprintf(stderr, "tarve: %s\n", Printable(error).c_str());
      return OutputFailureStatus;
    }
    host = std::move(headless);
  } else {
    WindowSettings s;
    s.capture = CaptureOf(options);
    s.scale = options.scale;
    s.fullscreen = options.fullscreen;
    s.seedGiven = options.seedGiven;
    s.seed = options.seed;
    s.screenshotDir = options.outDir;
    s.vsync = options.vsync;
    host = MakeWindowHost(s);
  }
  SetHost(host.get());
  SetMemoryBudget(options.memoryGiven ? options.memory : DefaultMemoryBudget);
  FirstPartRow = static_cast<int16_t>(options.part - 1);

  InstallShowParts();
  int status = RunDemo();
  progress.Clear();
  progressLine = nullptr;
  ExplainMissingData(searched);
  const uint64_t virtualMs = host->ClockMicros() / 1000;
  // After a failed output the show ended early: the shots it did not reach
  // are no news beside the failure said.
  if (const FrameCapture* capture = OutputFailed() ? nullptr : host->Capture()) {
    for (uint32_t ms : capture->ShotsNotTaken())
      std::fprintf(stderr, "tarve: warning: no shot-%u.png: the run ended at %llu ms, before that time\n", ms,
                   static_cast<unsigned long long>(virtualMs));
  }
  // The host finishes its recordings: a failure is said there.
  SetHost(nullptr);
  host.reset();
  status = FinishRunOutputs(status, virtualMs, options, flashRun, reportFile);
  // The system takes back what the program still holds: the blocks a
  // failure or a run-time error left open (the report above counts them).
  ReleaseBlocksSince(0);
  TakeEndSignal();
  return status;
}
