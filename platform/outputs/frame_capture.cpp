/*
 * Saves the frames a host shows as PNG files. PrepareCaptureFolders is meant to run before the
 * show and refuses folders that cannot be used; OnPresent then writes each due shot on the calling
 * thread and hands recorded frames to a PngQueue, which Finish waits for. Shots and recording
 * share one failure flag, so the first error in either stops both.
 */
#include "platform/outputs/frame_capture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/early_end.h"
#include "platform/outputs/folder_claim.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/png_writer.h"
#include "platform/report.h"

FrameCapture::FrameCapture(CaptureSettings settings) : settings_(std::move(settings)) {
  // Sorting comes first because unique drops only neighbouring duplicates. OnPresent walks the
  // list once from the front, and a repeated time would write the same file twice.
  std::sort(settings_.shotsMs.begin(), settings_.shotsMs.end());
  settings_.shotsMs.erase(std::unique(settings_.shotsMs.begin(), settings_.shotsMs.end()),
                          settings_.shotsMs.end());
  std::error_code ec;
  if (!settings_.shotsMs.empty()) std::filesystem::create_directories(settings_.outDir, ec);
  if (!settings_.recordDir.empty()) {
    std::filesystem::create_directories(settings_.recordDir, ec);
    frames_ = std::make_unique<PngQueue>();
  }
}

void FrameCapture::Fail(const std::string& error) {
  if (failed_) return;
  failed_ = true;
  ReportOutputFailure(error);
}

void FrameCapture::Write(const std::string& path, const uint8_t* pixels, const uint8_t* palette) {
  if (failed_) return;
  std::string error;
  if (!WriteIndexedPng(path, pixels, 320, 200, palette, &error)) Fail(error);
}

bool FrameCapture::Finish() {
  // The queue is gone after the first call, so a later one, such as the destructor's, only repeats
  // the outcome.
  if (!frames_) return !failed_;
  std::string error;
  if (!frames_->Finish(error) && !error.empty()) Fail(error);
  frames_.reset();
  return !failed_;
}

namespace {

// Makes the folder and a file in it (removed again).
bool FolderTakesFiles(const std::string& dir, const std::string& what, std::string& error) {
  std::error_code made, ec;
  std::filesystem::create_directories(dir, made);
  // The reason is the making's (a read-only disk), not that it is missing.
  if (!std::filesystem::is_directory(dir, ec)) {
    const std::error_code& why = made ? made : ec;
    error = what + " " + dir + ": cannot make the folder" + (why ? " (" + why.message() + ")" : std::string());
    return false;
  }
  // The probe is opened but never committed, so a regular file already named probe in the folder
  // keeps its contents.
  OutputFile probe;
  std::string why;
  if (!probe.Open((std::filesystem::path(dir) / "probe").string(), why)) {
    error = what + " " + dir + ": the folder takes no file (" + why + ")";
    return false;
  }
  return true;
}

}  // namespace

bool PrepareCaptureFolders(const CaptureSettings& s, std::string& error) {
  // The shot folder is checked only when shots are asked for, and before the record folder, so a
  // refusal here leaves no claim behind.
  if (!s.shotsMs.empty() && !FolderTakesFiles(s.outDir, "--out", error)) return false;
  if (s.recordDir.empty()) return true;
  if (!FolderTakesFiles(s.recordDir, "--record", error)) return false;
  // Claimed before it is looked into: a run started at the same moment is
  // refused here, one that ended before left its frames to be seen below.
  std::string why;
  if (!ClaimFolder(s.recordDir, why)) {
    error = "--record " + s.recordDir + ": " + why + "; the frames of two runs would mix";
    return false;
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator i(s.recordDir, ec), end; !ec && i != end; i.increment(ec)) {
    const std::string name = i->path().filename().string();
    if (name.starts_with("frame-") && name.ends_with(".png")) {
      error = "--record " + s.recordDir + ": the folder holds frames already (" + name +
              "); the frames of two runs would mix, so give an empty or new folder";
      return false;
    }
  }
  return true;
}

void FrameCapture::OnPresent(uint64_t nowMicros, const uint8_t* pixels, const uint8_t* palette,
                             const uint8_t* ownPixels, const uint8_t* ownPalette) {
  if (settings_.digest) ReportFrameImage(ownPixels ? ownPixels : pixels, ownPalette ? ownPalette : palette);
  // One frame may serve several shots: with times 100 and 110 and frames at 90 ms and 120 ms, both
  // files show the frame at 120 ms. The product is taken in 64 bits because 32 would overflow
  // after about 71 minutes.
  while (nextShot_ < settings_.shotsMs.size() &&
         static_cast<uint64_t>(settings_.shotsMs[nextShot_]) * 1000u <= nowMicros) {
    const std::string name = "shot-" + std::to_string(settings_.shotsMs[nextShot_]) + ".png";
    Write((std::filesystem::path(settings_.outDir) / name).string(), pixels, palette);
    // Moves on even when the write failed, so ShotsNotTaken lists only times that no frame
    // reached.
    ++nextShot_;
  }
  if (!settings_.recordDir.empty()) {
    char name[32];
    // The number is the count before this frame, so the first file is frame-000000.png; six digits
    // keep the names in order up to 999999.
    std::snprintf(name, sizeof name, "frame-%06u.png", static_cast<unsigned>(recorded_));
    std::string error;
    if (!failed_ && frames_ &&
        !frames_->Add((std::filesystem::path(settings_.recordDir) / name).string(), pixels, palette, error) &&
        !error.empty())
      Fail(error);
    ++recorded_;
  }
}
