// Module playback: libxmp renders the module, our own pattern reader gives
// the cues of the row being played, and the song ends or loops as its order
// list says.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "control/module_cues.h"

class ModulePlayer {
 public:
  ModulePlayer() = default;
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // Loads a module image; false when our reader does not take it whole (a
  // damaged or foreign file), the player cannot read it, or it has more than
  // maxChannels channels.
  bool Load(std::vector<uint8_t> image, int maxChannels);
  bool Loaded() const { return context_ != nullptr; }
  int Channels() const { return channels_; }

  // Starts the song from its beginning at the output rate.
  bool Start(int rate);
  bool Active() const { return started_; }
  bool Ended() const { return ended_; }

  // Writes the next frames of the song (interleaved stereo 16-bit),
  // silence once it has ended or before it starts. Audio thread.
  void Render(int16_t* stereo, int frames);

  // The effect-8 parameter on a channel's row being played, or -1. Any thread.
  int16_t Cue(int channel) const;
  // Order position and row being played, or -1 when none.
  int Position() const;
  int Row() const;

  // Stops playing and releases the module.
  void Release();

 private:
  void NextFrame();
  void End();

  void* context_ = nullptr;  // xmp_context
  int channels_ = 0;
  ModuleCues cues_;
  bool started_ = false;
  bool ended_ = false;
  // The module frame being output (libxmp renders one tick at a time).
  const int16_t* pending_ = nullptr;
  int pendingFrames_ = 0;
  int lastPosition_ = -1;
  int lastRow_ = -1;
  // position * 256 + row of what is heard, -1 when nothing plays.
  std::atomic<int32_t> playing_{-1};
};
