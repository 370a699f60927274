// The sound effect mixer (see mixer.h).
#include "control/mixer.h"

#include <algorithm>

namespace {
int16_t Saturate(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}
}  // namespace

EffectMixer::EffectMixer(uint32_t outputRate)
    : outputRate_(outputRate),
      rampFrames_(static_cast<int>(std::min<uint32_t>(outputRate / (1000 / MixerStopRampMs), MixerMaxRampFrames))) {}

uint16_t EffectMixer::Add(const uint8_t* data, uint32_t length) {
  for (int i = 0; i < MixerSampleSlots; i++) {
    Slot& s = slots_[i];
    if (s.used) continue;
    s.data.reset(length > 0 ? new int8_t[length] : nullptr);
    for (uint32_t k = 0; k < length; k++) s.data[k] = static_cast<int8_t>(data[k] - 128);
    s.length = length;
    s.used = true;
    return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

bool EffectMixer::Holds(uint16_t handle) const {
  return handle >= 1 && handle <= MixerSampleSlots && slots_[handle - 1].used;
}

void EffectMixer::Free(uint16_t handle) {
  if (!Holds(handle)) return;
  if (playing_ == handle) Silence();
  Slot& s = slots_[handle - 1];
  s.data.reset();
  s.length = 0;
  s.used = false;
}

void EffectMixer::FreeAll() {
  for (int i = 1; i <= MixerSampleSlots; i++) Free(static_cast<uint16_t>(i));
}

void EffectMixer::Stop() { Silence(); }

bool EffectMixer::Value(int64_t& value) const {
  const Slot& s = slots_[playing_ - 1];
  const uint64_t index = position_ >> 32;
  if (index >= s.length) return false;
  const int32_t a = s.data[index];
  const int32_t b = index + 1 < s.length ? s.data[index + 1] : a;
  const int32_t fraction = static_cast<int32_t>((position_ >> 16) & 0xFFFF);
  value = (static_cast<int64_t>(a) << 16) + static_cast<int64_t>(b - a) * fraction;
  return true;
}

// The ramp falls linearly from the voice's level to silence over rampFrames_;
// a ramp still running goes on under it. A voice stopped before it was mixed
// at all (played twice in one frame) simply never sounds.
void EffectMixer::Silence() {
  if (playing_ == 0) return;
  if (position_ == 0) {  // not heard yet: nothing to ramp down from
    playing_ = 0;
    return;
  }
  int32_t next[2 * MixerMaxRampFrames] = {};
  for (int f = 0; f < rampLeft_; f++) {
    next[2 * f] = ramp_[2 * (rampAt_ + f)];
    next[2 * f + 1] = ramp_[2 * (rampAt_ + f) + 1];
  }
  int64_t value = 0;
  for (int f = 0; f < rampFrames_ && Value(value); f++) {
    const int64_t fall = rampFrames_ - f;
    next[2 * f] += static_cast<int32_t>((value * gainLeft_ >> 22) * fall / rampFrames_);
    next[2 * f + 1] += static_cast<int32_t>((value * gainRight_ >> 22) * fall / rampFrames_);
    position_ += step_;
  }
  std::copy(std::begin(next), std::end(next), std::begin(ramp_));
  rampAt_ = 0;
  rampLeft_ = rampFrames_;
  playing_ = 0;
}

void EffectMixer::Play(uint16_t handle, uint8_t volume, int8_t panning, uint32_t rate) {
  Silence();
  if (!Holds(handle) || rate == 0 || outputRate_ == 0) return;
  const int32_t vol = std::min<int32_t>(volume, 64) * MixerSampleVolume / 64;
  const int32_t pan = std::clamp<int32_t>(panning, MixerPanLeft, MixerPanRight);
  gainLeft_ = (64 - pan) * vol;
  gainRight_ = (64 + pan) * vol;
  step_ = (static_cast<uint64_t>(rate) << 32) / outputRate_;
  position_ = 0;
  playing_ = handle;
}

// A full-scale sample value s at volume 64 comes out as s * (64 -+ panning):
// s * 128 on the side it is panned to, s * 64 on each side from the middle,
// the level of one module channel panned hard to one side.
void EffectMixer::Mix(int16_t* stereo, int frames) {
  for (int f = 0; f < frames && rampLeft_ > 0; f++, rampAt_++, rampLeft_--) {
    stereo[2 * f] = Saturate(stereo[2 * f] + ramp_[2 * rampAt_]);
    stereo[2 * f + 1] = Saturate(stereo[2 * f + 1] + ramp_[2 * rampAt_ + 1]);
  }
  if (playing_ == 0) return;
  for (int f = 0; f < frames; f++) {
    int64_t value = 0;
    if (!Value(value)) {
      playing_ = 0;
      return;
    }
    const int32_t left = static_cast<int32_t>((value * gainLeft_) >> 22);
    const int32_t right = static_cast<int32_t>((value * gainRight_) >> 22);
    stereo[2 * f] = Saturate(stereo[2 * f] + left);
    stereo[2 * f + 1] = Saturate(stereo[2 * f + 1] + right);
    position_ += step_;
  }
}
