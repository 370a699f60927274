// The song's own clock: walks the rows of a module the way a player plays
// them (ticks per row, tempo, pattern breaks, position jumps, pattern loops
// and delays), counting output frames, without making a sound. The music's
// cues and position come from here, so they are the same whether the module
// is heard or not.
#pragma once
#include <cstdint>

#include "control/module_cues.h"

constexpr int DefaultModuleSpeed = 6;    // ticks per row
constexpr int DefaultModuleTempo = 125;  // beats per minute: a tick is 2.5 / tempo seconds
constexpr int MinSequencerRate = 1024;   // frames a second: every tick lasts a frame at least

class ModuleSequencer {
 public:
  // Starts at the song's first row. The pattern data must outlive the
  // sequencer's use of it; rate is output frames per second (at least
  // MinSequencerRate, else nothing starts).
  void Start(const ModuleCues* cues, int rate);
  void Stop();

  // Moves the clock on by a number of output frames.
  void Advance(uint64_t frames);
  // Moves on to the start of the module tick in which `frames` (counted from
  // the song's start) falls: where a player started there begins.
  void SeekToTickOf(uint64_t frames);

  bool Playing() const { return cues_ != nullptr && !ended_; }
  // The song ran off the end of its order list (a jump back loops instead).
  bool Ended() const { return ended_; }
  int Position() const { return Playing() ? position_ : -1; }
  int Row() const { return Playing() ? row_ : -1; }
  uint64_t Frames() const { return frames_; }         // since the start
  uint64_t TicksDone() const { return ticksDone_; }  // module ticks played to their end

 private:
  void EnterRow();
  void BeginTick();
  void NextRow();

  const ModuleCues* cues_ = nullptr;
  int rate_ = 0;
  bool ended_ = false;
  int position_ = 0, row_ = 0;
  int speed_ = DefaultModuleSpeed, tempo_ = DefaultModuleTempo;
  int tick_ = 0, rowTicks_ = 0;
  uint64_t tickLeft_ = 0;    // frames left in the current tick
  uint64_t frames_ = 0;
  uint64_t ticksDone_ = 0;
  // Where the current row sends the song next.
  int jumpTo_ = -1, breakTo_ = -1, loopTo_ = -1;
  int loopStart_[ModuleMaxChannels] = {};
  int loopCount_[ModuleMaxChannels] = {};
};
