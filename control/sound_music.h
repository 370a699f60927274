// Module playback: libxmp renders the module; our own pattern reader and
// the song's clock (ModuleSequencer) give the place and the cues of the row
// being played, and the song ends or loops as its order list says.
//
// The clock moves only when told (Advance), so the place and the cues depend
// on the frames of song time alone, not on whether or how the sound is mixed.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "control/module_cues.h"
#include "control/module_sequencer.h"

class ModulePlayer {
 public:
  ModulePlayer() = default;
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // Loads a module image; false when our reader does not take it whole (a
  // damaged or foreign file), the player cannot read it, or it has more than
  // maxChannels channels. Then `reason`, when given, says why in a few words.
  bool Load(std::vector<uint8_t> image, int maxChannels, std::string* reason = nullptr);
  bool Loaded() const { return context_ != nullptr; }
  int Channels() const { return channels_; }

  // Starts the song at the output rate, at the start of the module tick in
  // which startFrames (counted from the song's beginning) falls. Unless
  // audible, only the clock runs: nothing is mixed.
  bool Start(int rate, uint64_t startFrames = 0, bool audible = true);
  bool Active() const { return started_; }
  bool Audible() const { return started_ && audible_; }
  // The song's clock ran off the end of the order list.
  bool Ended() const { return clock_.Ended(); }

  // Writes the next frames of the song (interleaved stereo 16-bit),
  // silence when not audible, once the sound has ended or before it starts.
  // Audio thread.
  void Render(int16_t* stereo, int frames);
  // Moves the song's clock on by frames of song time.
  void Advance(uint64_t frames);

  // The effect-8 parameter on a channel's row at the clock, or -1. Any thread.
  int16_t Cue(int channel) const;
  // Order position and row at the clock, or -1 when none.
  int Position() const;
  int Row() const;
  // Order position and row of the module player's last tick, -1 when it
  // plays nothing: what is heard, to compare with the clock.
  int HeardPosition() const;
  int HeardRow() const;

  // Stops playing and releases the module.
  void Release();

 private:
  bool LoadModule(std::vector<uint8_t> image, int maxChannels, std::string& why);
  void NextFrame();
  void End();
  void Publish();

  void* context_ = nullptr;  // xmp_context
  int channels_ = 0;
  ModuleCues cues_;
  ModuleSequencer clock_;
  bool started_ = false;
  bool audible_ = false;
  bool ended_ = false;  // the sound: the player ran off the end
  // The module frame being output (libxmp renders one tick at a time).
  const int16_t* pending_ = nullptr;
  int pendingFrames_ = 0;
  int lastPosition_ = -1;
  int lastRow_ = -1;
  // position * 256 + row at the clock and of what is heard, -1 when none.
  std::atomic<int32_t> playing_{-1};
  std::atomic<int32_t> heard_{-1};
};
