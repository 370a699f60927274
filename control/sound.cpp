// No-sound stand-in of the sound system: the tick runs from the host's tick
// source, the music is silent and the effect channel does nothing.
#include "control/sound.h"

#include "control/timer.h"
#include "platform/host.h"

bool MusicPlaying = false;

namespace {
bool ticking = false;

void Tick() { TimerHandler(); }

void StopTicking() {
  if (ticking) {
    TheHost().StopTicks();
    ticking = false;
  }
}
}  // namespace

bool InitSound(int /*channels*/) {
  if (!ticking) {
    TheHost().StartTicks(Tick);
    ticking = true;
  }
  return true;
}

bool LoadMusic(std::string_view /*fileName*/) { return true; }

bool PlayMusic() {
  MusicPlaying = true;
  return true;
}

int16_t GetMusicSync(int /*channel*/) { return -1; }

void StopMusic() {
  MusicPlaying = false;
  StopTicking();
}

void CloseSound() {
  MusicPlaying = false;
  StopTicking();
}

uint16_t AddEffectSample(const uint8_t* /*data*/, uint32_t /*length*/) { return 0; }
void PlayEffectSample(uint16_t, int16_t, uint8_t, int8_t, uint32_t) {}
void FreeEffectSample(uint16_t) {}
