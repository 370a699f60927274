// tarve for the web: the program the page starts with a command line of the
// native program's options (its start screen and address make them). With
// --headless it is the headless host on the virtual clock, as natively;
// otherwise the web host on the page. Files (the data, --report, --wav) are
// in the module's own file system, where the page puts and takes them.
#include <cstdio>
#include <memory>
#include <string>

#include <emscripten.h>

#include "control/demo.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "parts/show_parts.h"
#include "platform/early_end.h"
#include "platform/flash_run.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/options.h"
#include "platform/report.h"
#include "platform/run_outputs.h"
#include "platform/web/web_host.h"
#include "platform/web/web_page.h"

namespace {

int Run(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    web_page::WriteText("tarve: " + error + "\n");
    return 2;
  }
  for (const std::string& w : OptionWarnings(options)) std::fprintf(stderr, "tarve: warning: %s\n", w.c_str());
  SetCommandLine(options);
  ReportTimeFrames(!options.reportFile.empty());
  SetDataDirectory(options.dataDir.empty() ? "/data" : options.dataDir);

  OutputFile reportFile;
  if (!options.reportFile.empty() && !reportFile.Open(options.reportFile, error)) {
    web_page::WriteText("tarve: --report: " + error + "\n");
    return OutputFailureStatus;
  }
  FlashRun flashRun;  // --flash-report; sets the guard of --reduce-flashing
  if (!flashRun.Open(options, error)) {
    web_page::WriteText("tarve: " + error + "\n");
    return OutputFailureStatus;
  }
  if (!PrepareCaptureFolders(CaptureOf(options), error)) {
    web_page::WriteText("tarve: " + error + "\n");
    return OutputFailureStatus;
  }

  std::unique_ptr<Host> host;
  HeadlessHost* headless = nullptr;
  if (options.headless) {
    HeadlessSettings s;
    s.capture = CaptureOf(options);
    s.seed = options.seed;
    s.captureText = true;
    s.recording.recordDir = options.recordDir;
    s.recording.wavFile = options.wavFile;
    s.recording.videoFile = options.videoFile;
    s.flash = flashRun.Analyser();
    auto made = std::make_unique<HeadlessHost>(s);
    if (!made->StartRecording(error)) {
      web_page::WriteText("tarve: " + error + "\n");
      return OutputFailureStatus;
    }
    headless = made.get();
    host = std::move(made);
  } else {
    WebSettings s;
    s.capture = CaptureOf(options);
    s.seedGiven = options.seedGiven;
    s.seed = options.seed;
    host = MakeWebHost(s);
  }
  SetHost(host.get());
  SetMemoryBudget(options.memoryGiven ? options.memory : DefaultMemoryBudget);
  FirstPartRow = static_cast<int16_t>(options.part - 1);

  InstallShowParts();
  int status = RunDemo();
  const uint64_t virtualMs = host->ClockMicros() / 1000;
  if (headless) web_page::WriteText(headless->Text());
  SetHost(nullptr);
  host.reset();
  status = FinishRunOutputs(status, virtualMs, options, flashRun, reportFile);
  ReleaseBlocksSince(0);
  return status;
}

}  // namespace

// The program's options as --help lists them, for the page to offer the
// choices this build has.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarve_usage() {
  static const std::string text = UsageText();
  return text.c_str();
}

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  web_page::Ended(status);
  return status;
}
