// The sound sample entry (see sample.h).
#include "control/sample.h"

#include <cstring>
#include <string>

#include "control/sound.h"
#include "data/archive.h"
#include "data/memory.h"

bool LoadSample(std::string_view name, SoundSample& sample) {
  std::string entry(name);
  if (entry.find(".WAV") == std::string::npos) entry += ".WAV";

  ArchiveFile f;
  if (OpenEntry(f, entry) != EntryOpened) return false;
  // A shorter entry has no complete header; its length would wrap round
  // and the reads run into whatever follows it.
  if (EntrySize(f) < SampleHeaderSize) {
    CloseEntry(f);
    return false;
  }
  uint8_t header[SampleHeaderSize];
  ReadEntry(f, header, SampleHeaderSize);
  if (std::memcmp(header, "RIFF", 4) != 0) {
    CloseEntry(f);
    return false;
  }
  // The data length is kept to 16 bits.
  const uint16_t length = static_cast<uint16_t>(EntrySize(f) - SampleHeaderSize);
  uint8_t* block = nullptr;
  if (!GetBlock(block, length)) {
    CloseEntry(f);
    return false;
  }
  if (length > 0) ReadEntry(f, block, length);
  CloseEntry(f);

  sample.instrument = AddEffectSample(block, length);
  FreeBlock(block, length);

  sample.channel = static_cast<int16_t>(SoundChannels - 1);
  sample.rate = static_cast<uint16_t>(header[SampleRateOffset] | (header[SampleRateOffset + 1] << 8));
  sample.volume = 63;
  sample.panning = 0;
  return true;
}

void PlaySample(const SoundSample& sample) {
  PlayEffectSample(sample.instrument, sample.channel, sample.volume, sample.panning,
                   static_cast<uint32_t>(sample.rate));
}

void FreeSample(const SoundSample& sample) { FreeEffectSample(sample.instrument); }
