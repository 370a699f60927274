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

// Rate at which the drums and effects are synthesised: the rate of note C-3
// (period 214), the note they are played at.
constexpr int32_t DrumRate = 16574;
// Note index (0 = C-1 .. 35 = B-3) that plays a drum or effect as made.
constexpr int DrumNote = 24;

// For pitched instruments: the MIDI note heard when the sample plays at C-2
// (period 428). Drums and effects answer -1.
int BaseMidi(Instrument instrument);

// Every instrument, ready for the module's sample slots (slot i = sample i+1).
std::array<ModSample, SampleSlots> BuildInstruments();

}  // namespace modgen
