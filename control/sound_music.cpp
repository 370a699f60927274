// Module playback with libxmp (see sound_music.h).
#include "control/sound_music.h"

#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "control/music_mix.h"

namespace {
xmp_context Context(void* c) { return static_cast<xmp_context>(c); }

// The most common tag for a channel count ("M.K.", "6CHN", "14CH"), for
// tags the player does not know (such as "OCTA").
void CommonTag(int channels, uint8_t* tag) {
  char text[16];
  if (channels == 4)
    std::snprintf(text, sizeof text, "M.K.");
  else if (channels < 10)
    std::snprintf(text, sizeof text, "%dCHN", channels);
  else
    std::snprintf(text, sizeof text, "%02dCH", channels);
  std::memcpy(tag, text, 4);
}

// Pads the image with zeros up to where its sample data ends by its sample
// headers, counting the patterns as the player may: up to the highest number
// in the whole order list.
void CompleteSampleData(std::vector<uint8_t>& image, const ModuleLayout& layout) {
  constexpr std::size_t TitleBytes = 20, SampleHeaderBytes = 30, LengthOffset = 22;
  std::size_t samples = 0;
  for (int s = 0; s < layout.samples; s++) {
    const uint8_t* h = image.data() + TitleBytes + s * SampleHeaderBytes + LengthOffset;
    samples += 2u * static_cast<std::size_t>((h[0] << 8) | h[1]);
  }
  int highest = layout.patternCount - 1;
  for (uint8_t o : layout.orders) highest = std::max<int>(highest, o);
  const std::size_t patternBytes = static_cast<std::size_t>(ModuleRows) * layout.channels * 4;
  const std::size_t end = layout.patternOffset + static_cast<std::size_t>(highest + 1) * patternBytes + samples;
  if (image.size() < end) image.resize(end, 0);
}

bool LoadInto(xmp_context c, std::vector<uint8_t>& image) {
  return xmp_load_module_from_memory(c, image.data(), static_cast<long>(image.size())) == 0;
}
}  // namespace

ModulePlayer::~ModulePlayer() { Release(); }

bool ModulePlayer::Load(std::vector<uint8_t> image, int maxChannels, std::string* reason) {
  Release();
  std::string why;
  const bool loaded = LoadModule(std::move(image), maxChannels, why);
  if (!loaded && reason != nullptr) *reason = why;
  return loaded;
}

bool ModulePlayer::LoadModule(std::vector<uint8_t> image, int maxChannels, std::string& why) {
  // Our reader keeps the cues; the player gets the module without them, so
  // that no effect-8 command can change what is heard.
  // Only a module our own reader takes whole goes to the player, with any
  // sample data cut short made up with silence: the player does not survive
  // every damaged file (a looped sample with no data at all, say).
  ModuleLayout layout;
  if (!ParseModuleLayout(image.data(), image.size(), layout, &why)) return false;
  if (layout.channels > maxChannels) {
    why = std::to_string(layout.channels) + " channels; at most " + std::to_string(maxChannels);
    return false;
  }
  cues_.Parse(image.data(), image.size());
  RemoveCueCommands(image.data(), image.size(), layout);
  CompleteSampleData(image, layout);
  xmp_context c = xmp_create_context();
  if (c == nullptr) {
    why = "no memory for the module player";
    cues_.Clear();
    return false;
  }
  bool loaded = LoadInto(c, image);
  if (!loaded && layout.tag[0] != '\0') {
    CommonTag(layout.channels, image.data() + ModuleTagOffset);
    loaded = LoadInto(c, image);
  }
  if (!loaded) {
    why = "the module player cannot read it";
    xmp_free_context(c);
    cues_.Clear();
    return false;
  }
  xmp_module_info info;
  xmp_get_module_info(c, &info);
  if (info.mod == nullptr || info.mod->chn < 1 || info.mod->chn > maxChannels) {
    why = info.mod == nullptr ? "the module player cannot read it"
                              : "the module player finds " + std::to_string(info.mod->chn) + " channels";
    xmp_release_module(c);
    xmp_free_context(c);
    cues_.Clear();
    return false;
  }
  context_ = c;
  channels_ = info.mod->chn;
  return true;
}

bool ModulePlayer::Start(int rate, uint64_t startFrames, bool audible) {
  if (context_ == nullptr || started_) return started_;
  clock_.Start(&cues_, rate);
  if (!clock_.Playing()) return false;
  clock_.SeekToTickOf(startFrames);
  ended_ = false;
  pending_ = nullptr;
  pendingFrames_ = 0;
  lastPosition_ = -1;
  lastRow_ = -1;
  audible_ = audible;
  if (audible) {
    xmp_context c = Context(context_);
    if (xmp_start_player(c, rate, 0) != 0) {
      clock_.Stop();
      return false;
    }
    xmp_set_player(c, XMP_PLAYER_MIX, MusicStereoSeparation);
    // The player plays the ticks before the start unheard, so that every
    // note still sounding there sounds on.
    started_ = true;
    for (uint64_t t = 0; t < clock_.TicksDone() && !ended_; t++) NextFrame();
    pending_ = nullptr;
    pendingFrames_ = 0;
  }
  started_ = true;
  Publish();
  return true;
}

void ModulePlayer::Advance(uint64_t frames) {
  if (!started_) return;
  clock_.Advance(frames);
  Publish();
}

void ModulePlayer::Publish() {
  playing_.store(clock_.Playing() ? clock_.Position() * 256 + clock_.Row() : -1);
}

void ModulePlayer::End() {
  ended_ = true;
  pending_ = nullptr;
  pendingFrames_ = 0;
  heard_.store(-1);
}

// Plays the next tick of the module. When play goes back to an earlier
// place, the song loops if the row just played jumps back in the order list
// (or closes a pattern loop); otherwise it has run off the end of its order
// list and has ended.
void ModulePlayer::NextFrame() {
  xmp_context c = Context(context_);
  if (xmp_play_frame(c) != 0) {
    End();
    return;
  }
  xmp_frame_info fi;
  xmp_get_frame_info(c, &fi);
  if (cues_.Valid() && lastPosition_ >= 0) {
    const bool back = fi.pos < lastPosition_ ||
                      (fi.pos == lastPosition_ && fi.row < lastRow_ &&
                       !cues_.LoopsPattern(lastPosition_, lastRow_));
    if (back && !cues_.JumpsBack(lastPosition_, lastRow_)) {
      End();
      return;
    }
  }
  if (fi.buffer_size < 4 || fi.buffer == nullptr) {
    End();
    return;
  }
  pending_ = static_cast<const int16_t*>(fi.buffer);
  pendingFrames_ = fi.buffer_size / 4;
  lastPosition_ = fi.pos;
  lastRow_ = fi.row;
  heard_.store(fi.pos * 256 + fi.row);
}

void ModulePlayer::Render(int16_t* stereo, int frames) {
  while (frames > 0) {
    if (Audible() && !ended_ && pendingFrames_ == 0) NextFrame();
    if (!Audible() || ended_) {
      std::memset(stereo, 0, static_cast<std::size_t>(frames) * 4);
      return;
    }
    const int n = std::min(frames, pendingFrames_);
    std::memcpy(stereo, pending_, static_cast<std::size_t>(n) * 4);
    pending_ += 2 * n;
    pendingFrames_ -= n;
    stereo += 2 * n;
    frames -= n;
  }
}

int ModulePlayer::Position() const {
  const int32_t v = playing_.load();
  return v < 0 ? -1 : v / 256;
}

int ModulePlayer::Row() const {
  const int32_t v = playing_.load();
  return v < 0 ? -1 : v % 256;
}

int ModulePlayer::HeardPosition() const {
  const int32_t v = heard_.load();
  return v < 0 ? -1 : v / 256;
}

int ModulePlayer::HeardRow() const {
  const int32_t v = heard_.load();
  return v < 0 ? -1 : v % 256;
}

int16_t ModulePlayer::Cue(int channel) const {
  const int32_t v = playing_.load();
  if (v < 0) return -1;
  return cues_.Cue(v / 256, v % 256, channel);
}

void ModulePlayer::Release() {
  if (context_ != nullptr) {
    xmp_context c = Context(context_);
    if (started_ && audible_) xmp_end_player(c);
    xmp_release_module(c);
    xmp_free_context(c);
  }
  context_ = nullptr;
  channels_ = 0;
  clock_.Stop();
  cues_.Clear();
  started_ = false;
  audible_ = false;
  End();
  ended_ = false;
  playing_.store(-1);
}
