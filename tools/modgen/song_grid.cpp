// The song's row grid (see song_grid.h).
#include "song_grid.h"

#include <stdexcept>
#include <string>

namespace modgen {

// The base note lands on index 12, so an instrument reaches 12 semitones below it and 23 above.
// With a base of 60, note 48 gives 0 and 83 gives 35; 84 gives -1.
int NoteIndex(Instrument instrument, int midi) {
  const int base = BaseMidi(instrument);
  if (base < 0) return -1;
  const int index = midi - base + 12;
  return index >= 0 && index < static_cast<int>(NotePeriods.size()) ? index : -1;
}

SongGrid::SongGrid(int rows, int channels)
    : rows_(rows), channels_(channels), cells_(static_cast<std::size_t>(rows) * channels) {}

ModCell& SongGrid::Cell(int row, int channel) {
  if (row < 0 || row >= rows_ || channel < 0 || channel >= channels_)
    throw std::logic_error("cell outside the song: row " + std::to_string(row) + " channel " + std::to_string(channel));
  return cells_[static_cast<std::size_t>(row) * channels_ + channel];
}

// Borrows Cell's range check; the cast is harmless because Cell itself changes nothing.
const ModCell& SongGrid::At(int row, int channel) const {
  return const_cast<SongGrid*>(this)->Cell(row, channel);
}

void SongGrid::Note(int row, int channel, Instrument instrument, int midi, uint8_t effect, uint8_t param) {
  const int index = NoteIndex(instrument, midi);
  if (index < 0)
    throw std::logic_error("note " + std::to_string(midi) + " out of range for sample " + std::to_string(instrument));
  Hit(row, channel, instrument, index, effect, param);
}

// Replaces the whole cell, effect included, so an Effect meant for this cell has to be placed
// after the note.
void SongGrid::Hit(int row, int channel, Instrument instrument, int note, uint8_t effect, uint8_t param) {
  if (note < 0 || note >= static_cast<int>(NotePeriods.size())) throw std::logic_error("bad note index");
  ModCell& c = Cell(row, channel);
  c.sample = instrument;
  c.period = NotePeriods[note];
  c.effect = effect;
  c.param = param;
}

bool SongGrid::TryEffect(int row, int channel, uint8_t effect, uint8_t param) {
  ModCell& c = Cell(row, channel);
  // A cell counts as taken when either number is set, since effect 0 with a parameter is an effect
  // too. Placing the same effect again succeeds.
  if ((c.effect != 0 || c.param != 0) && (c.effect != effect || c.param != param)) return false;
  c.effect = effect;
  c.param = param;
  return true;
}

void SongGrid::Effect(int row, int channel, uint8_t effect, uint8_t param) {
  if (!TryEffect(row, channel, effect, param))
    throw std::logic_error("effect clash at row " + std::to_string(row) + " channel " + std::to_string(channel));
}

bool SongGrid::Free(int row, int channel) const {
  const ModCell& c = At(row, channel);
  return c.sample == 0 && c.period == 0 && c.effect == 0 && c.param == 0;
}

// Replaces the module's channel count, patterns and orders and leaves its other fields alone. Both
// lists are already cleared when an exception is thrown.
void SongGrid::ToModule(ModModule& module) const {
  module.channels = channels_;
  module.patterns.clear();
  module.orders.clear();
  // Rounds up: 130 rows make 3 patterns, the last with 2 rows in use and the others left as empty
  // cells.
  const int count = (rows_ + PatternRows - 1) / PatternRows;
  if (count > OrderSlots) throw std::logic_error("song too long");
  for (int p = 0; p < count; p++) {
    ModPattern pattern(channels_);
    for (int r = 0; r < PatternRows && p * PatternRows + r < rows_; r++)
      for (int ch = 0; ch < channels_; ch++) pattern.at(r, ch) = At(p * PatternRows + r, ch);
    const int used = rows_ - p * PatternRows;
    if (used < PatternRows) {
      // The break goes on the first channel whose last cell has no effect.
      bool placed = false;
      for (int ch = 0; ch < channels_ - 1 && !placed; ch++) {
        ModCell& c = pattern.at(used - 1, ch);
        if (c.effect == 0 && c.param == 0) {
          // The parameter stays 0, so play goes on at row 0 of the next order.
          c.effect = 0xD;
          placed = true;
        }
      }
      if (!placed) throw std::logic_error("no room for the closing pattern break");
    }
    // Compared after the break is in place, so a short last pattern is shared only with one that
    // holds the same break.
    int index = -1;
    for (std::size_t q = 0; q < module.patterns.size(); q++)
      if (module.patterns[q] == pattern) index = static_cast<int>(q);
    if (index < 0) {
      index = static_cast<int>(module.patterns.size());
      module.patterns.push_back(std::move(pattern));
    }
    // At most 128 orders means at most 128 patterns, so the index fits a byte.
    module.orders.push_back(static_cast<uint8_t>(index));
  }
}

}  // namespace modgen
