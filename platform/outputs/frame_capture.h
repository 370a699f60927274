// What the command line asks a host to do with the frames it shows: PNGs at
// given times, every shown frame, and an Escape key held from a given time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/outputs/png_queue.h"

struct CaptureSettings {
  std::vector<uint32_t> shotsMs;  // shot-<MS>.png at the first frame at or after MS
  std::string outDir = ".";       // where the shots go
  std::string recordDir;          // non-empty: every shown frame as frame-NNNNNN.png
  int64_t escapeAtMs = -1;        // >= 0: Escape held from that time on
  bool digest = false;            // every shown frame goes into the report's digests
};

// Before the show: makes the folders the settings name and checks that each
// takes a file; a record folder is claimed for the run (ClaimFolder), and
// one that another run holds, or that holds frames already (frame-*.png),
// is refused, since frames of two runs would mix. False with a message.
bool PrepareCaptureFolders(const CaptureSettings& settings, std::string& error);

// A shot or frame that cannot be written is said once (ReportOutputFailure,
// which ends the show) and nothing more is written. The recorded frames are
// written on worker threads (PngQueue); Finish, or the end of the object,
// waits for the last of them.
class FrameCapture {
 public:
  FrameCapture() = default;
  explicit FrameCapture(CaptureSettings settings);
  ~FrameCapture() { Finish(); }
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  // Waits until every recorded frame is written; false when one failed.
  bool Finish();

  // Called by a host for every frame it shows, at host time nowMicros. The
  // digest is of the demo's own frame (ownPixels, ownPalette) where the
  // host shows another (the reduce-flashing guard); nullptr: the one shown.
  void OnPresent(uint64_t nowMicros, const uint8_t* pixels, const uint8_t* palette,
                 const uint8_t* ownPixels = nullptr, const uint8_t* ownPalette = nullptr);
  // True once the Escape key is to be held.
  bool EscapeDue(uint64_t nowMicros) const {
    return settings_.escapeAtMs >= 0 && nowMicros >= static_cast<uint64_t>(settings_.escapeAtMs) * 1000u;
  }
  uint32_t FramesRecorded() const { return recorded_; }
  // The shot times no frame has reached yet (at the end: past the run's end).
  std::vector<uint32_t> ShotsNotTaken() const {
    return {settings_.shotsMs.begin() + static_cast<std::ptrdiff_t>(nextShot_), settings_.shotsMs.end()};
  }

 private:
  CaptureSettings settings_;
  std::size_t nextShot_ = 0;  // shotsMs is kept sorted
  uint32_t recorded_ = 0;
  bool failed_ = false;
  std::unique_ptr<PngQueue> frames_;
  void Fail(const std::string& error);
  void Write(const std::string& path, const uint8_t* pixels, const uint8_t* palette);
};
