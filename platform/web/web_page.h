// What the web host asks of the page around the module (tarve_page.js): its
// clock, the canvas, the keys, the audio worklet, the sleep that hands the
// main thread back to the browser, and the closing text.
#pragma once
#include <cstdint>
#include <string>

namespace web_page {

// Milliseconds of the page's clock (performance.now()).
double NowMs();
// Milliseconds since 1970, for the random generator's seed.
uint32_t WallClockSeed();
// Sleeps through asyncify until a time of the page's clock: the page runs
// (draws, takes keys, plays sound) meanwhile. Its timers wake late (4 ms and
// more for timers set from timers), so the page waits on a timer until
// shortly before the time and then on messages to itself, which are not held.
void SleepUntil(double pageMs);

// The screen: shown (mode 13h) or back to the page's text, and the newest
// frame as 320x200 RGBA bytes, drawn at the next display refresh.
void ShowScreen(bool open);
void ShowFrame(const uint8_t* rgba);

// The next key event as a PC scan code (make = code, break = code + 128),
// or -1 when none is waiting.
int TakeKey();

// Sound: whether the page made an audio context for the show (a "with
// sound" start); the worklet's frames played since AudioStart; frames posted
// to it. AudioStop silences it.
bool AudioAvailable();
void AudioStart();
void AudioStop();
uint64_t AudioPlayed();
void AudioPost(const int16_t* stereo, int frames);

// The closing text, and the end of the program with its exit status.
void WriteText(const std::string& text);
void Ended(int status);

}  // namespace web_page
