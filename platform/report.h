// The JSON run report (--report FILE): how the run ended, how long it ran in
// host time, and per part its times, ticks, frames, the wall time spent
// making a frame and the allocations made while its frames run.
//
// A frame's cost is the processor time the main thread spends from one
// frame shown to the next (drawing and the output routine alike), less the
// time spent waiting for the display or in the millisecond wait. Allocations are the GetBlock
// calls and operator new calls between a part's first and last frame shown.
//
// Refreshes and missed refreshes are counted by the window host (see
// RefreshAccount) from a part's first Present to its last; the headless
// host's virtual clock never overruns and counts none.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/outputs/output_file.h"

struct PartRecord {
  int row = 0;
  uint64_t startMs = 0, endMs = 0;  // host time
  uint32_t ticks = 0;               // PartTicks when it returned (or the run ended)
  uint32_t frames = 0;              // ShowFrame calls
  uint64_t frameUsTotal = 0;        // processor time spent making frames, summed over the samples
  uint32_t frameSamples = 0;
  uint64_t worstFrameUs = 0;
  uint64_t blocksInFrames = 0;       // GetBlock calls between its frames
  uint64_t allocationsInFrames = 0;  // operator new calls between its frames
  uint64_t frameDigest = 0;          // of the frames shown during the part (--digest)
  uint64_t refreshes = 0;            // refreshes begun between its first and last Present
  uint64_t missedRefreshes = 0;      // of those, the ones a frame was due in and missed
  uint64_t MeanFrameUs() const { return frameSamples ? frameUsTotal / frameSamples : 0; }
};

struct RunReport {
  std::string exitText;
  int exitStatus = 0;
  uint64_t virtualMs = 0;
  std::vector<PartRecord> parts;
  uint32_t blocksInUse = 0, bytesInUse = 0, peakBytes = 0;
  bool digest = false;  // the parts' frame digests are written
  std::string flashJson;  // non-empty: the flash analysis (a JSON object) as "flashes"
};

// Collection during the run.
// Whether frames are timed (on at the start): the program turns it off when
// no report is asked for, and the processor clock is then never read.
void ReportTimeFrames(bool on);
void ReportReset();
void ReportPartBegin(int row, uint64_t nowMicros);
void ReportPartEnd(uint64_t nowMicros, uint32_t ticks);  // closes the open part, if any
// ShowFrame's end: counts the frame, closes its cost and starts the next.
void ReportFrameShown();
// A wait for the display (or the millisecond wait) begins and ends: the time
// between the two is not part of the frame's cost.
void ReportWaitBegins();
void ReportWaitEnds();
// A frame the host shows (64000 pixels and the 768-byte palette), folded
// into the open part's digest. Two runs that show the same frames in the
// same parts have the same digests.
void ReportFrameImage(const uint8_t* pixels, const uint8_t* palette);
// The window host at the end of each Present: the refreshes begun since the
// previous Present and how many of them were missed. The open part's first
// Present is left out (its figures measure the part's set-up).
void ReportPresentTiming(uint32_t refreshes, uint32_t missed);
const std::vector<PartRecord>& ReportedParts();

std::string ReportJson(const RunReport& report);
// Writes the report into a file made before the show (so that a place that
// takes no file is known at once) and puts it under its name; false with a
// message, and nothing under the name, when that fails.
bool WriteReport(OutputFile& file, const RunReport& report, std::string& error);
