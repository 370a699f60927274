// The sound effect mixer: 8-bit unsigned mono samples played at their own
// rate on the effect channel, mixed on top of the music at the output rate.
// Not locked: the caller keeps the audio thread out while it changes things.
#pragma once
#include <cstdint>
#include <memory>

constexpr int MixerSampleSlots = 32;
constexpr uint8_t MixerSampleVolume = 64;
constexpr int MixerPanLeft = -64;
constexpr int MixerPanRight = 64;
constexpr int MixerStopRampMs = 4;
constexpr int MixerMaxRampFrames = 256;  // the ramp at output rates up to 64000

class EffectMixer {
 public:
  explicit EffectMixer(uint32_t outputRate);

  // Copies the data; answers a handle (1..MixerSampleSlots), or 0 when every
  // slot is taken. A sample of length 0 gets a handle and plays nothing.
  uint16_t Add(const uint8_t* data, uint32_t length);
  // Stops the channel when it plays this sample. Every stop (Free, Stop, a
  // Play over a sounding sample) ends the sound with a short ramp down
  // (MixerStopRampMs) rather than a cut.
  void Free(uint16_t handle);
  void FreeAll();
  bool Holds(uint16_t handle) const;

  // Starts the sample from its beginning, replacing what the channel plays.
  // volume 0..64 (more is taken as 64), panning -64 (left) .. 64 (right)
  // (beyond is taken as the nearest end), rate in samples per second; an
  // unknown handle or a rate of 0 stops the channel.
  void Play(uint16_t handle, uint8_t volume, int8_t panning, uint32_t rate);
  void Stop();
  bool Playing() const { return playing_ != 0; }
  bool Ramping() const { return rampLeft_ > 0; }

  // Adds the channel into interleaved stereo 16-bit frames, saturating.
  void Mix(int16_t* stereo, int frames);

 private:
  struct Slot {
    std::unique_ptr<int8_t[]> data;  // signed, centred on 0
    uint32_t length = 0;
    bool used = false;
  };
  // The voice's value at the current position in 16.16, false past its end.
  bool Value(int64_t& value) const;
  // Silences the voice: what it would play next, fading to nothing, goes
  // into the ramp (added to the output before anything new).
  void Silence();

  uint32_t outputRate_;
  Slot slots_[MixerSampleSlots];
  uint16_t playing_ = 0;   // handle, 0 when silent
  uint64_t position_ = 0;  // 32.32 sample position
  uint64_t step_ = 0;      // 32.32 samples per output frame
  int32_t gainLeft_ = 0;   // (64 - panning) * volume
  int32_t gainRight_ = 0;  // (64 + panning) * volume
  int32_t ramp_[2 * MixerMaxRampFrames] = {};  // left, right
  int rampFrames_ = 0;  // length of a ramp at the output rate
  int rampAt_ = 0;      // next ramp frame to add
  int rampLeft_ = 0;    // ramp frames still to add
};
