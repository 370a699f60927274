// The sound system: the set-up, the module on the first channels, the sound
// effect on the last one and the timer tick that runs while the music plays.
//
// With an audio device the host pulls the sound through RenderSound (on its
// audio thread, or inside the virtual clock's waits in the headless host) and
// every AudioRate / TickRate frames rendered make one tick, so the part clock
// keeps step with the music that is heard. Without one the host's tick source
// calls SilentTick: nothing is mixed, and the song's clock moves on by the
// same frames a tick, so its cues come at the same ticks either way.
#include "control/sound.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "control/cue_source.h"
#include "control/mixer.h"
#include "control/setup_menu.h"
#include "control/sound_music.h"
#include "control/timer.h"
#include "data/printable.h"
#include "data/regular_file.h"
#include "platform/host.h"

bool MusicPlaying = false;

namespace {

constexpr int FramesPerTick = AudioRate / TickRate;
// Far above any module (the demo's is some 600 KB).
constexpr uint64_t ModuleSizeLimit = 64u << 20;

struct SoundState {
  std::mutex lock;  // the rendering against the main thread's changes
  ModulePlayer player;
  EffectMixer mixer{AudioRate};
  int channels = SoundChannels;
  int framesToTick = FramesPerTick;
  uint64_t songFrames = 0;  // of this tick, since the song started
  uint32_t musicStartMs = 0;
  bool started = false;
  bool audioOpen = false;
  bool ticking = false;
};

SoundState& State() {
  static SoundState* state = new SoundState;  // outlives every static destructor
  return *state;
}

int EffectChannel() { return State().channels - 1; }

// Runs frames of sound time: music and effect are mixed into `stereo` when
// there is one; at every tick's end the song's clock moves on by the frames
// of song time in that tick, then the timer runs.
void RunSound(int16_t* stereo, int frames) {
  SoundState& s = State();
  while (frames > 0) {
    const int n = std::min(frames, s.framesToTick);
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (stereo != nullptr) {
        s.player.Render(stereo, n);
        s.mixer.Mix(stereo, n);
      }
      if (s.player.Active()) s.songFrames += static_cast<uint64_t>(n);
    }
    if (stereo != nullptr) stereo += 2 * n;
    frames -= n;
    s.framesToTick -= n;
    if (s.framesToTick == 0) {
      s.framesToTick = FramesPerTick;
      {
        std::lock_guard<std::mutex> guard(s.lock);
        s.player.Advance(s.songFrames);
        s.songFrames = 0;
      }
      TimerHandler();
    }
  }
}

void RenderSound(int16_t* stereo, int frames) { RunSound(stereo, frames); }

// Without an audio device: one tick of sound time, nothing mixed.
void SilentTick() { RunSound(nullptr, State().framesToTick); }

}  // namespace

bool InitSound(int channels) {
  SoundState& s = State();
  if (s.started) return true;
  const SoundChoice choice = ChooseSoundOutput();
  if (choice == SoundChoice::Cancel) return false;

  s.channels = std::clamp(channels, 1, SoundChannels);
  s.framesToTick = FramesPerTick;
  s.songFrames = 0;
  s.audioOpen = false;
  if (choice == SoundChoice::Device) {
    s.audioOpen = TheHost().OpenAudio(RenderSound);
    if (!s.audioOpen)
      std::fprintf(stderr, "tarve: no audio device could be opened; the show runs without sound\n");
  }
  if (!s.audioOpen) {
    TheHost().StartTicks(SilentTick);
    s.ticking = true;
  }
  s.started = true;
  return true;
}

bool LoadMusic(std::string_view fileName) {
  const std::string name(fileName);
  const std::string path = name.find('/') == std::string::npos ? DataPath(name) : name;
  // Opened as the archive is: a FIFO, a device or a folder is refused at
  // once, and nothing larger than any module is read.
  std::vector<uint8_t> image;
  std::string reason;
  const bool ok = ReadRegularFile(path, ModuleSizeLimit, image, reason);
  if (ok && image.empty()) reason = "empty file";
  bool loaded = false;
  if (ok && !image.empty()) {
    SoundState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    loaded = s.player.Load(std::move(image), EffectChannel(), &reason);
  }
  if (!loaded) {
    std::fprintf(stderr, "tarve: %s: %s\n", Printable(name).c_str(), Printable(reason).c_str());
    std::fflush(stderr);
  }
  return loaded;
}

void SetMusicStart(uint32_t ms) { State().musicStartMs = ms; }

bool PlayMusic() {
  SoundState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.songFrames = 0;
  s.player.Start(AudioRate, uint64_t{s.musicStartMs} * AudioRate / 1000, s.audioOpen);
  MusicPlaying = s.player.Active();
  return MusicPlaying;
}

int16_t GetMusicSync(int channel) {
  if (CueSource source = CurrentCueSource()) return source(channel);
  return State().player.Cue(channel);
}

void StopMusic() {
  SoundState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.player.Release();
  MusicPlaying = false;
}

void CloseSound() {
  SoundState& s = State();
  // The host stops calling us before anything is released: no sound thread
  // or tick outlives this.
  if (s.audioOpen) TheHost().CloseAudio();
  if (s.ticking) TheHost().StopTicks();
  s.audioOpen = false;
  s.ticking = false;
  std::lock_guard<std::mutex> guard(s.lock);
  s.mixer.FreeAll();
  s.player.Release();
  MusicPlaying = false;
  s.musicStartMs = 0;
  s.started = false;
}

uint16_t AddEffectSample(const uint8_t* data, uint32_t length) {
  SoundState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.mixer.Add(data, length);
}

void PlayEffectSample(uint16_t instrument, int16_t channel, uint8_t volume, int8_t panning, uint32_t rate) {
  if (channel != EffectChannel()) return;  // the others belong to the module
  SoundState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.mixer.Play(instrument, volume, panning, rate);
}

void FreeEffectSample(uint16_t instrument) {
  SoundState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.mixer.Free(instrument);
}
