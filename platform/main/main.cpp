// tarve: the demo. Chooses the host from the command line, finds the data and
// runs the demo. The exit status is the demo's own (2 for a bad command
// line), 3 when an output asked for could not be made (checked before the
// show, and at every write), and after SIGINT, SIGTERM or SIGHUP the
// program ends by that signal once its normal end has run.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "control/demo.h"
#include "data/memory.h"
#include "platform/early_end.h"
#include "platform/headless_host.h"
#include "platform/host.h"
#include "platform/options.h"
#include "platform/report.h"
#include "platform/window_host.h"

namespace {

// --data, else the current folder when it holds the archive, else the
// program's own folder when that does, else the current folder.
std::string FindDataDirectory(const Options& o) {
  namespace fs = std::filesystem;
  if (!o.dataDir.empty()) return o.dataDir;
  std::error_code ec;
  if (fs::exists("TARVE.DAT", ec)) return ".";
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::exists(exe.parent_path() / "TARVE.DAT", ec)) return exe.parent_path().string();
  return ".";
}

CaptureSettings CaptureOf(const Options& o) {
  CaptureSettings c;
  c.shotsMs = o.shotsMs;
  c.outDir = o.outDir;
  c.recordDir = o.recordDir;
  c.escapeAtMs = o.escapeAtMs;
  c.digest = o.digest;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  CatchEndSignals();
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "tarve: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  SetCommandLine(options);
  SetDataDirectory(FindDataDirectory(options));

  // Every output is made (or its folder tried) before the show.
  OutputFile reportFile;
  if (!options.reportFile.empty() && !reportFile.Open(options.reportFile, error)) {
    std::fprintf(stderr, "tarve: --report: %s\n", error.c_str());
    return OutputFailureStatus;
  }
  if (!PrepareCaptureFolders(CaptureOf(options), error)) {
    std::fprintf(stderr, "tarve: %s\n", error.c_str());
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
    auto headless = std::make_unique<HeadlessHost>(s);
    if (!headless->StartRecording(error)) {
      std::fprintf(stderr, "tarve: %s\n", error.c_str());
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
    host = MakeWindowHost(s);
  }
  SetHost(host.get());
  SetMemoryBudget(options.memoryGiven ? options.memory : DefaultMemoryBudget);
  FirstPartRow = static_cast<int16_t>(options.part - 1);

  int status = RunDemo();
  const uint64_t virtualMs = host->ClockMicros() / 1000;
  // The host finishes its recordings: a failure is said there.
  SetHost(nullptr);
  host.reset();
  if (status == 0 && OutputFailed()) status = OutputFailureStatus;
  if (EndSignal() != 0) status = 128 + EndSignal();

  if (reportFile.IsOpen()) {
    RunReport r;
    r.exitText = ExitMessage;
    r.exitStatus = status;
    r.virtualMs = virtualMs;
    r.parts = ReportedParts();
    r.blocksInUse = BlocksInUse();
    r.bytesInUse = BytesInUse();
    r.peakBytes = PeakBytesInUse();
    r.digest = options.digest;
    if (!WriteReport(reportFile, r, error)) {
      std::fprintf(stderr, "tarve: --report: %s\n", error.c_str());
      if (status == 0) status = OutputFailureStatus;
    }
  }
  // The system takes back what the program still holds: the blocks a
  // failure or a run-time error left open (the report above counts them).
  ReleaseBlocksSince(0);
  TakeEndSignal();
  return status;
}
