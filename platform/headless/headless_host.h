// The headless host: no window, no audio device, a virtual clock that starts
// at 0 and moves only when the demo waits. Two runs with the same settings
// see the same times, ticks, audio frames and keys, so they show the same
// frames byte for byte.
#pragma once
#include <cstdint>
#include <string>

#include "platform/outputs/av_recorder.h"
#include "platform/outputs/flash/flash_analyser.h"
#include "platform/outputs/flash/reduce_flashing.h"
#include "platform/outputs/frame_capture.h"
#include "platform/host.h"

struct HeadlessSettings {
  CaptureSettings capture;
  RecordingSettings recording;  // the sound and video outputs
  uint32_t seed = 1;          // the "clock" the random generator is seeded with
  bool captureText = false;   // keep WriteText's output in Text() instead of printing it
  // Called after every Present, and before the closing text is written (a
  // progress line on the terminal is updated and erased by them).
  void (*afterPresent)() = nullptr;
  void (*beforeText)() = nullptr;
  // Non-null: every refresh of what is shown goes through this analysis.
  flash::FlashAnalyser* flash = nullptr;
};

// Escape is held from the --escape-at time on, and once the show is to end
// early (a signal, a failed output: EndRequested).
class HeadlessHost final : public Host {
 public:
  // Virtual time runs in units of 1/441000 s, so that refreshes (6300
  // units), milliseconds (441), ticks (4410) and audio frames (10) all fall
  // on whole units.
  static constexpr uint64_t UnitsPerSecond = 441000;
  static constexpr uint64_t UnitsPerRefresh = UnitsPerSecond / RefreshRate;
  static constexpr uint64_t UnitsPerMs = UnitsPerSecond / 1000;
  static constexpr uint64_t UnitsPerTick = UnitsPerSecond / TickRate;
  static constexpr uint64_t UnitsPerAudioFrame = UnitsPerSecond / AudioRate;

  HeadlessHost() = default;
  explicit HeadlessHost(HeadlessSettings settings);
  ~HeadlessHost() override;  // finishes the recordings (a failure is said, see early_end.h)
  // Opens the sound and video outputs; false with a message when one cannot be made.
  bool StartRecording(std::string& error);

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void WaitRefresh() override;
  bool RefreshSincePresent() override;
  void Present(const uint8_t* pixels, const uint8_t* palette) override;
  KeyCallback SetKeyHandler(KeyCallback handler) override;
  void PumpEvents() override;
  uint64_t ClockMicros() override { return now_ * 1000 / (UnitsPerSecond / 1000); }
  void SleepMs(uint32_t ms) override { Advance(uint64_t{ms} * UnitsPerMs); }
  uint32_t ClockSeed() override { return settings_.seed; }
  bool OpenAudio(AudioCallback callback) override;
  void CloseAudio() override { audio_ = nullptr; }
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback tick) override { tick_ = tick; }
  void StopTicks() override { tick_ = nullptr; }
  void WriteText(const std::string& text) override;
  const FrameCapture* Capture() const override { return &capture_; }

  // For tests and tools.
  void Advance(uint64_t units);     // moves the clock, running ticks and audio on the way
  uint64_t Now() const { return now_; }
  bool DisplayOpen() const { return displayOpen_; }
  uint32_t Presents() const { return presents_; }
  uint32_t Refreshes() const { return refreshWaits_; }
  const uint8_t* LastPixels() const { return lastPixels_; }
  const uint8_t* LastPalette() const { return lastPalette_; }
  const std::string& Text() const { return text_; }

 private:
  HeadlessSettings settings_;
  FrameCapture capture_;
  AvRecorder recorder_;
  PresentGuard guard_;
  flash::ShownAs lastShownAs_ = flash::ShownAs::Own;
  uint64_t refreshesRecorded_ = 0;
  uint64_t now_ = 0;
  uint64_t lastPresent_ = 0;
  bool presented_ = false;
  bool displayOpen_ = false;
  uint32_t presents_ = 0;
  uint32_t refreshWaits_ = 0;
  KeyCallback keys_ = nullptr;
  TickCallback tick_ = nullptr;
  AudioCallback audio_ = nullptr;
  std::string text_;
  uint8_t lastPixels_[64000] = {};
  uint8_t lastPalette_[768] = {};
  int16_t audioBuffer_[2 * 1024] = {};
  void RenderAudio(uint64_t from, uint64_t to);
  void DeliverEscape();
};
