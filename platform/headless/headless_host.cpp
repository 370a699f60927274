/*
 * Simulates display, timer and sound on one counter, now_, which only Advance moves. WaitRefresh
 * turns its wait into units for Advance, which renders audio, records ended refreshes, runs ticks
 * and at last delivers Escape. Present keeps a copy of the picture, because refreshes are recorded
 * later, as the clock passes their ends.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/early_end.h"

HeadlessHost::HeadlessHost(HeadlessSettings settings)
    : settings_(std::move(settings)), capture_(settings_.capture) {}

HeadlessHost::~HeadlessHost() {
  capture_.Finish();
  recorder_.Close();
}

bool HeadlessHost::StartRecording(std::string& error) { return recorder_.Open(settings_.recording, error); }

bool HeadlessHost::OpenDisplay() {
  displayOpen_ = true;
  return true;
}

void HeadlessHost::CloseDisplay() { displayOpen_ = false; }

void HeadlessHost::WaitRefresh() {
  ++refreshWaits_;
  // On a boundary this waits a whole refresh: from 6300 it advances 6300 units, from 7000 only
  // 5600.
  Advance((now_ / UnitsPerRefresh + 1) * UnitsPerRefresh - now_);
}

bool HeadlessHost::RefreshSincePresent() {
  // Compares refresh numbers, not elapsed time: after a present at 6299, a single unit more is
  // enough.
  return !presented_ || now_ / UnitsPerRefresh > lastPresent_ / UnitsPerRefresh;
}

void HeadlessHost::Present(const uint8_t* ownPixels, const uint8_t* ownPalette) {
  const flash::ShownFrame shown = guard_.Shown(static_cast<int64_t>(now_ / UnitsPerRefresh), ownPixels, ownPalette);
  const uint8_t* pixels = shown.pixels;
  const uint8_t* palette = shown.palette;
  lastShownAs_ = shown.as;
  std::memcpy(lastPixels_, pixels, sizeof lastPixels_);
  std::memcpy(lastPalette_, palette, sizeof lastPalette_);
  lastPresent_ = now_;
  presented_ = true;
  ++presents_;
  capture_.OnPresent(ClockMicros(), pixels, palette, ownPixels, ownPalette);
  if (settings_.afterPresent) settings_.afterPresent();
}

KeyCallback HeadlessHost::SetKeyHandler(KeyCallback handler) {
  KeyCallback previous = keys_;
  keys_ = handler;
  // A handler installed when Escape is already due is called before this returns.
  DeliverEscape();
  return previous;
}

void HeadlessHost::PumpEvents() { DeliverEscape(); }

void HeadlessHost::DeliverEscape() {
  // Sends the make code at each delivery and no break code, so the key looks held.
  if (keys_ && (capture_.EscapeDue(ClockMicros()) || EndRequested())) keys_(1);
}

bool HeadlessHost::OpenAudio(AudioCallback callback) {
  audio_ = callback;
  return callback != nullptr;
}

void HeadlessHost::WriteText(const std::string& text) {
  if (settings_.beforeText) settings_.beforeText();
  if (settings_.captureText) {
    text_ += text;
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

// Exactly the frames between the two times: floor(to x 44100) minus
// floor(from x 44100), with the times in seconds. Without audio the
// recordings get silence.
void HeadlessHost::RenderAudio(uint64_t from, uint64_t to) {
  // Rounding both ends down loses no frame where a span is cut: 0 to 15 gives 1 frame and 15 to 30
  // gives 2, together the 3 of 0 to 30.
  uint64_t frames = to / UnitsPerAudioFrame - from / UnitsPerAudioFrame;
  constexpr uint64_t chunk = sizeof audioBuffer_ / sizeof audioBuffer_[0] / 2;
  while (frames > 0 && (audio_ || recorder_.Active())) {
    const int n = static_cast<int>(std::min(frames, chunk));
    if (audio_)
      audio_(audioBuffer_, n);
    else
      std::memset(audioBuffer_, 0, sizeof(int16_t) * 2 * static_cast<std::size_t>(n));
    recorder_.Audio(audioBuffer_, n);
    frames -= static_cast<uint64_t>(n);
  }
}

// Walks from tick boundary to tick boundary: the audio up to a boundary is
// rendered, then the tick at that boundary runs.
void HeadlessHost::Advance(uint64_t units) {
  const uint64_t end = now_ + units;
  while (now_ < end) {
    // Strictly after now_, so a tick that ran at 4410 is not run again: the next is at 8820.
    const uint64_t nextTick = (now_ / UnitsPerTick + 1) * UnitsPerTick;
    const uint64_t stop = std::min(nextTick, end);
    if (audio_ || recorder_.Active()) RenderAudio(now_, stop);
    // The clock moves before the tick runs, so the callback reads the boundary's own time.
    now_ = stop;
    // Every refresh that has ended shows what was on the screen during it.
    while ((recorder_.WantsPictures() || settings_.flash) && (refreshesRecorded_ + 1) * UnitsPerRefresh <= now_) {
      // The first refresh is recorded when now_ reaches 6300; with nothing presented by then, its
      // picture is all zeros.
      if (recorder_.WantsPictures()) recorder_.Refresh(lastPixels_, lastPalette_);
      if (settings_.flash) settings_.flash->Refresh(lastPixels_, lastPalette_, lastShownAs_);
      ++refreshesRecorded_;
    }
    // A wait that ends short of the boundary runs no tick; one that ends exactly on it does.
    if (stop == nextTick && tick_) tick_();
  }
  DeliverEscape();
}
