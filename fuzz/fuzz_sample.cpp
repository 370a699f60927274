// The sound sample (".WAV"): the 40-byte header, the data after it handed
// to the effect channel and played at the rate the header gives.
#include <cstring>

#include "control/sound.h"
#include "control/sample.h"
#include "harness.h"

namespace {
void Load(const char* name, const uint8_t* data, std::size_t size) {
  const uint32_t blocks = BlocksInUse();
  SoundSample sample;
  const bool loaded = LoadSample(name, sample);
  const bool valid = size >= SampleHeaderSize && std::memcmp(data, "RIFF", 4) == 0;
  FUZZ_CHECK(loaded == valid);
  FUZZ_CHECK(BlocksInUse() == blocks);
  if (!loaded) return;
  FUZZ_CHECK(sample.rate == (data[SampleRateOffset] | data[SampleRateOffset + 1] << 8));
  PlaySample(sample);
  FuzzHost().Advance(HeadlessHost::UnitsPerSecond / 20);  // 50 ms of sound
  FreeSample(sample);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({.sound = true});
  const bool packed = LoaderImageHasPacked(data, size);
  RunInput([&] {
    FUZZ_CHECK(OpenImage(LoaderImage(data, size, "WAV")));
    if (packed) Load("G", data, size);
    Load("F", data, size);
  });
  return 0;
}
