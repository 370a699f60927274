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
bool LoadMusic(std::string_view fileName);
bool PlayMusic();
int16_t GetMusicSync(int channel);
void StopMusic();
void CloseSound();

// The effect channel (channel count - 1). The sound system copies the data.
uint16_t AddEffectSample(const uint8_t* data, uint32_t length);
void PlayEffectSample(uint16_t instrument, int16_t channel, uint8_t volume, int8_t panning, uint32_t rate);
void FreeEffectSample(uint16_t instrument);
