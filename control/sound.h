// The only places that talk to the sound system: module playback, the cue
// channel and the one sound effect channel.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr int SoundChannels = 15;
constexpr int16_t SyncChannel = 13;
extern bool MusicPlaying;

bool InitSound(int channels);  // false when the user cancels the set-up
// False when the module cannot be read or played; the reason then goes to
// standard error as one line ("tarve: TARVE.MOD: 15 channels; at most 14").
bool LoadMusic(std::string_view fileName);
// Where the next PlayMusic starts the song: milliseconds of music time from
// its beginning (the start of the module tick they fall in). 0 until set;
// CloseSound sets it back.
void SetMusicStart(uint32_t ms);
bool PlayMusic();
int16_t GetMusicSync(int channel);
void StopMusic();
void CloseSound();

// The effect channel (channel count - 1). The sound system copies the data.
uint16_t AddEffectSample(const uint8_t* data, uint32_t length);
void PlayEffectSample(uint16_t instrument, int16_t channel, uint8_t volume, int8_t panning, uint32_t rate);
void FreeEffectSample(uint16_t instrument);
