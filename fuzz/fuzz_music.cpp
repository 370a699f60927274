// The music module through LoadMusic: the module player (libxmp) reads it
// with our cue reader beside it; a module that loads is played for a while,
// its cues read on the sync channel every tick, and stopped.
#include <string>

#include "control/sound.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({.sound = true});
  static MemoryFile* file = new MemoryFile;
  file->Write(data, size);
  RunInput([&] {
    if (!LoadMusic(file->Path())) {
      FUZZ_CHECK(!MusicPlaying);
      return;
    }
    if (PlayMusic()) {
      for (int tick = 0; tick < 40; ++tick) {  // 0.4 s of the song
        FuzzHost().Advance(HeadlessHost::UnitsPerTick);
        const int16_t cue = GetMusicSync(SyncChannel);
        FUZZ_CHECK(cue >= -1 && cue <= 255);
      }
    }
    StopMusic();
    FUZZ_CHECK(!MusicPlaying);
  });
  return 0;
}
