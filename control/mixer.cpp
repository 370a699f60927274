// The sound effect mixer (see mixer.h).
#include "control/mixer.h"

#include <algorithm>

namespace {
int16_t Saturate(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}
}  // namespace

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
  if (playing_ == handle) playing_ = 0;
  Slot& s = slots_[handle - 1];
  s.data.reset();
  s.length = 0;
  s.used = false;
}

void EffectMixer::FreeAll() {
  for (int i = 1; i <= MixerSampleSlots; i++) Free(static_cast<uint16_t>(i));
}

void EffectMixer::Play(uint16_t handle, uint8_t volume, int8_t panning, uint32_t rate) {
  playing_ = 0;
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
  if (playing_ == 0) return;
  const Slot& s = slots_[playing_ - 1];
  for (int f = 0; f < frames; f++) {
    const uint64_t index = position_ >> 32;
    if (index >= s.length) {
      playing_ = 0;
      return;
    }
    const int32_t a = s.data[index];
    const int32_t b = index + 1 < s.length ? s.data[index + 1] : a;
    const int32_t fraction = static_cast<int32_t>((position_ >> 16) & 0xFFFF);
    const int64_t value = (static_cast<int64_t>(a) << 16) + static_cast<int64_t>(b - a) * fraction;
    const int32_t left = static_cast<int32_t>((value * gainLeft_) >> 22);
    const int32_t right = static_cast<int32_t>((value * gainRight_) >> 22);
    stereo[2 * f] = Saturate(stereo[2 * f] + left);
    stereo[2 * f + 1] = Saturate(stereo[2 * f + 1] + right);
    position_ += step_;
  }
}
