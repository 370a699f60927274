// The flash analysis of a headless run (--flash-report FILE): the file is
// made before the show, the analysis fed by the host at every refresh, and
// at the end the JSON is written, one line a stretch over the limit goes to
// standard error, and the same JSON goes into the run report.
#pragma once
#include <memory>
#include <string>

#include "platform/options.h"
#include "platform/outputs/flash/flash_analyser.h"
#include "platform/outputs/output_file.h"

class FlashRun {
 public:
  // Nothing to do without --flash-report; false with a message when the
  // file cannot be made. Also sets the guard on or off (--reduce-flashing).
  bool Open(const Options& options, std::string& error);
  // The analysis for the headless host; nullptr when none is asked for.
  flash::FlashAnalyser* Analyser() { return analyser_.get(); }
  // Summarises per part of the run report, writes the file and the lines;
  // answers the JSON ("" without an analysis). False in `ok` with a message
  // when the file could not be written.
  std::string Finish(bool& ok, std::string& error);

 private:
  std::unique_ptr<flash::FlashAnalyser> analyser_;
  OutputFile file_;
};
