/*
 * Open prepares the report file and then the analyser, and Finish sums up the flashing over the
 * time spans of the reported parts. The analyser's presence marks that a report was asked for.
 * Finish belongs after the show, when the part records are there.
 */
#include "platform/flash_run.h"

#include <cstdio>

#include "platform/outputs/flash/reduce_flashing.h"
#include "platform/report.h"

bool FlashRun::Open(const Options& options, std::string& error) {
  SetReduceFlashing(options.reduceFlashing);
  if (options.flashReportFile.empty()) return true;
  if (!file_.Open(options.flashReportFile, error)) {
    error = "--flash-report: " + error;
    return false;
  }
  // Made only once the file is open, so a first Open that fails leaves Analyser() null.
  analyser_ = std::make_unique<flash::FlashAnalyser>();
  return true;
}

std::string FlashRun::Finish(bool& ok, std::string& error) {
  ok = true;
  if (!analyser_) return "";
  std::vector<flash::PartSpan> spans;
  for (const PartRecord& p : ReportedParts()) spans.push_back({p.row, p.startMs, p.endMs});
  const std::vector<flash::PartFlashes> parts = analyser_->Summary(spans);
  for (const std::string& line : flash::FlashLines(parts)) std::fprintf(stderr, "tarve: %s\n", line.c_str());
  const std::string json =
      flash::FlashJson(parts, ReduceFlashing(), analyser_->Timeline(), analyser_->ChangedTimeline());
  const std::string text = json + "\n";
  file_.Write(text.data(), text.size());
  if (!file_.Commit(error)) {
    error = "--flash-report: " + error;
    ok = false;
  }
  // Returned even when Commit failed, and without the file's closing newline.
  return json;
}
