// How the module player mixes the music's channels, the same in the demo and
// in the tools that render the module for listening and measuring.
#pragma once

// Left/right separation of the channels, in percent: the module's own
// panning (the format's hard left and right, or its set-panning commands)
// is narrowed to this share of the full width.
constexpr int MusicStereoSeparation = 60;
