/*
 * Carries the capture options into the hosts' settings before the show and settles the exit status
 * after it. The status passes through failed outputs, the flash analysis, a signal and the run
 * report in that order, so the report holds what the earlier steps left.
 */
#include "platform/run_outputs.h"

#include <cstdio>
#include <string>

#include "data/memory.h"
#include "data/printable.h"
#include "data/program_end.h"
#include "platform/early_end.h"
#include "platform/report.h"

CaptureSettings CaptureOf(const Options& o) {
  CaptureSettings c;
  c.shotsMs = o.shotsMs;
  c.outDir = o.outDir;
  c.recordDir = o.recordDir;
  c.escapeAtMs = o.escapeAtMs;
  c.digest = o.digest;
  return c;
}

int FinishRunOutputs(int status, uint64_t virtualMs, const Options& options, FlashRun& flashRun,
                     OutputFile& reportFile) {
  std::string error;
  if (status == 0 && OutputFailed()) status = OutputFailureStatus;
  bool flashWritten = true;
  const std::string flashJson = flashRun.Finish(flashWritten, error);
  if (!flashWritten) {
    std::fprintf(stderr, "tarve: %s\n", Printable(error).c_str());
    if (status == 0) status = OutputFailureStatus;
  }
  // Replaces even a non-zero status: signal 2 gives 130. The report is filled in after this, and
  // its own failure replaces only a 0.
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
    r.flashJson = flashJson;
    if (!WriteReport(reportFile, r, error)) {
      std::fprintf(stderr, "tarve: --report: %s\n", Printable(error).c_str());
      if (status == 0) status = OutputFailureStatus;
    }
  }
  return status;
}
