// A stand-in for the music's cue channel. Runs without the real module (the
// tests of the parts) put their own cues here; GetMusicSync answers from it
// while one is set, and from the playing module otherwise.
#pragma once
#include <cstdint>

// Answers the cue for a channel: an effect-8 parameter 0..255, or -1.
using CueSource = int16_t (*)(int channel);

// nullptr goes back to the module's own cues.
void SetCueSource(CueSource source);
CueSource CurrentCueSource();
