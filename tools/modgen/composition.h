// TARVE.MOD: the demo's music, composed in code. Each section starts where
// its visual part starts in the whole show (control/show_timing.h); the
// section table at the top of composition.cpp says what plays in it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mod_file.h"

namespace modgen {

constexpr int SongChannels = 14;
constexpr int CueChannel = 13;  // effect 8 only: the cues the parts react to
constexpr int SongSpeed = 6;    // ticks per row
constexpr int SongTempo = 125;  // beats per minute: 50 ticks a second
constexpr int RowMs = 120;      // 6 ticks of 20 ms
constexpr int BeatRows = 4;
constexpr int BarRows = 16;
constexpr int TitleCue = 2;     // once, when the title is revealed
constexpr int BeatCue = 1;      // on the strong beats

struct SectionSpan {
  int part;          // the visual part it plays under, 1..13
  std::string name;
  int startRow;      // first row of the song
  int rows;
  int transpose;     // semitones above A minor
};

// The sections as laid out in the song, in order.
std::vector<SectionSpan> SongSections();

// The whole module: instruments, patterns and order list.
ModModule ComposeTarve();

// The file image of TARVE.MOD.
std::vector<uint8_t> TarveModule();

}  // namespace modgen
