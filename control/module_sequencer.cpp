// The song's own clock (see module_sequencer.h).
#include "control/module_sequencer.h"

#include <algorithm>

namespace {
constexpr uint8_t SpeedCommand = 0xF;
constexpr uint8_t LoopParameter = 0x6;   // E6x
constexpr uint8_t DelayParameter = 0xE;  // EEx
}  // namespace

void ModuleSequencer::Start(const ModuleCues* cues, int rate) {
  *this = ModuleSequencer{};
  if (cues == nullptr || !cues->Valid() || rate < MinSequencerRate) return;
  cues_ = cues;
  rate_ = rate;
  EnterRow();
  BeginTick();
}

void ModuleSequencer::Stop() { *this = ModuleSequencer{}; }

// The row's commands, channel by channel: speed and tempo change at once and
// hold for the row; a break, a jump or a loop decides where the next row is.
void ModuleSequencer::EnterRow() {
  jumpTo_ = breakTo_ = loopTo_ = -1;
  int delay = -1;
  const int channels = std::min(cues_->Channels(), ModuleMaxChannels);
  for (int ch = 0; ch < channels; ch++) {
    const ModuleCell c = cues_->Cell(position_, row_, ch);
    const int p = c.parameter;
    switch (c.command) {
      case SpeedCommand:
        if (p == 0) break;  // taken as no change
        if (p < 0x20) speed_ = p;
        else tempo_ = p;
        break;
      case JumpCommand:
        jumpTo_ = p;
        break;
      case BreakCommand: {
        const int row = (p >> 4) * 10 + (p & 0x0F);
        breakTo_ = row < ModuleRows ? row : 0;
        break;
      }
      case ExtendedCommand:
        if ((p >> 4) == LoopParameter) {
          const int count = p & 0x0F;
          if (count == 0) {
            loopStart_[ch] = row_;
          } else if (loopCount_[ch] == 0) {
            loopCount_[ch] = count;
            loopTo_ = loopStart_[ch];
          } else if (--loopCount_[ch] > 0) {
            loopTo_ = loopStart_[ch];
          }
        } else if ((p >> 4) == DelayParameter) {
          delay = p & 0x0F;  // the last on the row counts, as the player has it
        }
        break;
      default:
        break;
    }
  }
  rowTicks_ = speed_ * (1 + std::max(delay, 0));
  tick_ = 0;
}

// A tick lasts 2.5 / tempo seconds: rate * 5 / (2 * tempo) frames, in whole
// frames with the fraction dropped, as the module player makes its ticks.
void ModuleSequencer::BeginTick() {
  tickLeft_ = static_cast<uint64_t>(rate_) * 5 / (2 * static_cast<uint64_t>(tempo_));
}

void ModuleSequencer::NextRow() {
  const int songLength = cues_->SongLength();
  int position = position_, row = row_ + 1;
  if (loopTo_ >= 0) {
    row = loopTo_;
  } else if (jumpTo_ >= 0 || breakTo_ >= 0) {
    position = jumpTo_ >= 0 ? jumpTo_ : position_ + 1;
    row = breakTo_ >= 0 ? breakTo_ : 0;
  } else if (row >= ModuleRows) {
    position++;
    row = 0;
  }
  if (position >= songLength) {
    ended_ = true;
    return;
  }
  if (position != position_) {
    std::fill(std::begin(loopStart_), std::end(loopStart_), 0);
    std::fill(std::begin(loopCount_), std::end(loopCount_), 0);
  }
  position_ = position;
  row_ = row;
  EnterRow();
}

void ModuleSequencer::Advance(uint64_t frames) {
  while (frames > 0 && Playing()) {
    const uint64_t n = std::min(frames, tickLeft_);
    tickLeft_ -= n;
    frames_ += n;
    frames -= n;
    while (tickLeft_ == 0 && Playing()) {
      ++ticksDone_;
      if (++tick_ >= rowTicks_) NextRow();
      if (Playing()) BeginTick();
    }
  }
}

void ModuleSequencer::SeekToTickOf(uint64_t frames) {
  while (Playing() && frames_ + tickLeft_ <= frames) Advance(tickLeft_);
}
