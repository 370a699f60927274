// The module's instrument set: synthesised 8-bit drums, bass, pads, leads,
// arpeggio and effects, each with its loop and default volume.
#pragma once
#include <array>
#include <cstdint>

#include "mod_file.h"

namespace modgen {

// Sample numbers in the module (1-based, as the patterns name them).
enum Instrument : uint8_t {
  Kick = 1,
  Snare,
  Clap,
  ClosedHat,
  OpenHat,
  Crash,
  Tom,
  Shaker,
  Bass,
  AcidBass,
  Pad,
  Stab,
  Lead,
  LeadEcho,
  HighLead,
  HighLeadEcho,
  Arp,
  Riser,
  ReverseCrash,
  Hit,
  Zap,
  SubDrop,
  Downlifter,
  InstrumentEnd
};

constexpr int InstrumentCount = InstrumentEnd - 1;

// Rate at which the drums and effects are synthesised: the rate of note B-3
// (period 113), the highest note of the module's octaves and the note they
// are played at, so that they keep their top up to 15 kHz.
constexpr int32_t DrumRate = 31388;
// Note index (0 = C-1 .. 35 = B-3) that plays a drum or effect as made.
constexpr int DrumNote = 35;

// For pitched instruments: the MIDI note heard when the sample plays at C-2
// (period 428). Drums and effects answer -1.
int BaseMidi(Instrument instrument);

// Every instrument, ready for the module's sample slots (slot i = sample i+1).
std::array<ModSample, SampleSlots> BuildInstruments();

}  // namespace modgen
