/*
 * Saves presented frames as PNG files, both at chosen times and, with a record folder, at every
 * present. The constructor puts the shot times in order, so OnPresent needs only one index that
 * moves forward.
 */
#include "platform/frame_capture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/png_writer.h"
#include "platform/report.h"

FrameCapture::FrameCapture(CaptureSettings settings) : settings_(std::move(settings)) {
  // Sorting also brings equal times together for unique: 500, 200, 500 becomes 200, 500.
  std::sort(settings_.shotsMs.begin(), settings_.shotsMs.end());
  settings_.shotsMs.erase(std::unique(settings_.shotsMs.begin(), settings_.shotsMs.end()),
                          settings_.shotsMs.end());
  std::error_code ec;
  if (!settings_.shotsMs.empty()) std::filesystem::create_directories(settings_.outDir, ec);
  if (!settings_.recordDir.empty()) std::filesystem::create_directories(settings_.recordDir, ec);
}

void FrameCapture::Write(const std::string& path, const uint8_t* pixels, const uint8_t* palette) {
  // One message serves the whole run; later failures are silent.
  if (!WriteIndexedPng(path, pixels, 320, 200, palette) && !warned_) {
    std::fprintf(stderr, "tarve: cannot write %s\n", path.c_str());
    warned_ = true;
  }
}

void FrameCapture::OnPresent(uint64_t nowMicros, const uint8_t* pixels, const uint8_t* palette) {
  if (settings_.digest) ReportFrameImage(pixels, palette);
  // A shot gets the first present at or after its time, and one present can serve several: shots
  // at 100 and 110 ms both take the frame presented at 115000 microseconds. Widening before the
  // multiplication keeps times from 4294968 ms on from wrapping at 32 bits.
  while (nextShot_ < settings_.shotsMs.size() &&
         static_cast<uint64_t>(settings_.shotsMs[nextShot_]) * 1000u <= nowMicros) {
    const std::string name = "shot-" + std::to_string(settings_.shotsMs[nextShot_]) + ".png";
    Write((std::filesystem::path(settings_.outDir) / name).string(), pixels, palette);
    ++nextShot_;
  }
  if (!settings_.recordDir.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", static_cast<unsigned>(recorded_));
    Write((std::filesystem::path(settings_.recordDir) / name).string(), pixels, palette);
    ++recorded_;
  }
}
