// The song as one long run of rows: notes and effects are placed by row and
// channel, then the run is cut into 64-row patterns (equal patterns shared).
#pragma once
#include <cstdint>
#include <vector>

#include "instruments.h"
#include "mod_file.h"

namespace modgen {

class SongGrid {
 public:
  SongGrid(int rows, int channels);
  int Rows() const { return rows_; }
  int Channels() const { return channels_; }
  const ModCell& At(int row, int channel) const;

  // A pitched note (MIDI number) of a pitched instrument; throws
  // std::logic_error when the note lies outside the module's three octaves.
  void Note(int row, int channel, Instrument instrument, int midi, uint8_t effect = 0, uint8_t param = 0);
  // A drum or effect sample at a note index (DrumNote plays it as made).
  void Hit(int row, int channel, Instrument instrument, int note = DrumNote, uint8_t effect = 0, uint8_t param = 0);
  // An effect in a cell, keeping its note; throws when the cell already
  // holds a different effect. TryEffect answers false instead.
  void Effect(int row, int channel, uint8_t effect, uint8_t param);
  bool TryEffect(int row, int channel, uint8_t effect, uint8_t param);
  bool Free(int row, int channel) const;  // no note and no effect

  // Cuts the rows into patterns and the order list; when the last pattern is
  // not full, a pattern break ends it after the last row.
  void ToModule(ModModule& module) const;

 private:
  ModCell& Cell(int row, int channel);
  int rows_, channels_;
  std::vector<ModCell> cells_;
};

// Note index 0..35 (C-1..B-3) of a MIDI note on an instrument, or -1 when it
// does not fit.
int NoteIndex(Instrument instrument, int midi);

}  // namespace modgen
