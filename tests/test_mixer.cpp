// The sound effect mixer: where a sample lands, how long it lasts, its level
// on each side, and the odd cases (empty samples, freed samples, no rate).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "control/mixer.h"

namespace {

constexpr uint32_t Rate = 44100;

struct Render {
  std::vector<int16_t> left, right;
};

// Mixes `frames` frames onto a constant background level.
Render Mix(EffectMixer& m, int frames, int16_t background = 0) {
  std::vector<int16_t> buf(2 * static_cast<std::size_t>(frames), background);
  m.Mix(buf.data(), frames);
  Render r;
  for (int f = 0; f < frames; f++) {
    r.left.push_back(buf[2 * f]);
    r.right.push_back(buf[2 * f + 1]);
  }
  return r;
}

int LastNonZero(const std::vector<int16_t>& v) {
  for (int i = static_cast<int>(v.size()) - 1; i >= 0; i--)
    if (v[i] != 0) return i;
  return -1;
}

}  // namespace

// A constant sample value s comes out as s * (64 - panning) on the left and
// s * (64 + panning) on the right at volume 64, scaled by the volume.
TEST(Mixer, LevelsFollowPanningAndVolume) {
  const std::vector<uint8_t> data(200, 128 + 100);  // s = 100
  const struct {
    int8_t panning;
    uint8_t volume;
  } cases[] = {{-64, 64}, {0, 64}, {64, 64}, {-32, 64}, {20, 63}, {0, 32}, {0, 0}, {-128, 64}, {127, 64}, {0, 200}};
  for (const auto& c : cases) {
    EffectMixer m(Rate);
    const uint16_t h = m.Add(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_NE(h, 0);
    m.Play(h, c.volume, c.panning, Rate);
    const Render r = Mix(m, 100);
    const int pan = std::clamp<int>(c.panning, -64, 64);
    const int vol = std::min<int>(c.volume, 64);
    EXPECT_EQ(r.left[50], 100 * (64 - pan) * vol / 64) << int(c.panning) << " " << int(c.volume);
    EXPECT_EQ(r.right[50], 100 * (64 + pan) * vol / 64) << int(c.panning) << " " << int(c.volume);
  }
}

// Unsigned samples: 128 is silence, 0 the most negative value; the channel
// adds onto what is already in the buffer and saturates.
TEST(Mixer, UnsignedDataAddsOntoTheBufferAndSaturates) {
  const uint8_t data[4] = {128, 0, 255, 128};
  EffectMixer m(Rate);
  const uint16_t h = m.Add(data, 4);
  m.Play(h, 64, -64, Rate);
  const Render r = Mix(m, 4, 30000);
  EXPECT_EQ(r.left[0], 30000);
  EXPECT_EQ(r.left[1], 30000 - 128 * 128);
  EXPECT_EQ(r.left[2], 32767);
  EXPECT_EQ(r.right[2], 30000);  // hard left: nothing on the right
}

// At its own rate a sample of n bytes lasts n * 44100 / rate output frames
// from the frame of the call, and moves through its data at that pace.
TEST(Mixer, SampleRateSetsDurationAndPace) {
  std::vector<uint8_t> data(1000);
  for (std::size_t i = 0; i < data.size(); i++) data[i] = i < 500 ? 228 : 28;  // +100, then -100
  for (uint32_t rate : {44100u, 22050u, 11025u, 8000u, 4464u, 88200u}) {
    EffectMixer m(Rate);
    const uint16_t h = m.Add(data.data(), static_cast<uint32_t>(data.size()));
    m.Play(h, 64, 0, rate);
    const int frames = static_cast<int>(1000ull * Rate / rate) + 50;
    const Render r = Mix(m, frames);
    EXPECT_NE(r.left[0], 0) << rate;
    const int expectedEnd = static_cast<int>((1000ull * Rate + rate - 1) / rate) - 1;
    EXPECT_NEAR(LastNonZero(r.left), expectedEnd, 1) << rate;
    EXPECT_FALSE(m.Playing()) << rate;
    // The sign changes half-way through the data.
    int flip = -1;
    for (int f = 0; f < frames; f++)
      if (r.left[f] < 0) {
        flip = f;
        break;
      }
    EXPECT_NEAR(flip, static_cast<int>(500ull * Rate / rate), Rate / rate + 1) << rate;
  }
}

// The sample starts exactly at the first frame mixed after Play, also in the
// middle of a stream, and a second Play restarts it.
TEST(Mixer, StartsAtTheNextFrameAndRestarts) {
  const std::vector<uint8_t> data(100, 200);
  EffectMixer m(Rate);
  const uint16_t h = m.Add(data.data(), 100);
  EXPECT_EQ(LastNonZero(Mix(m, 64).left), -1);  // nothing before Play
  m.Play(h, 64, 0, Rate);
  Render first = Mix(m, 60);
  EXPECT_NE(first.left[0], 0);
  m.Play(h, 64, 0, Rate);  // restart: 100 more frames from here
  Render second = Mix(m, 200);
  EXPECT_EQ(LastNonZero(second.left), 99);
}

TEST(Mixer, NothingToPlay) {
  const std::vector<uint8_t> data(100, 255);
  EffectMixer m(Rate);
  const uint16_t empty = m.Add(data.data(), 0);
  const uint16_t full = m.Add(data.data(), 100);
  ASSERT_NE(empty, 0);
  ASSERT_NE(full, 0);
  EXPECT_NE(empty, full);

  const struct {
    const char* what;
    uint16_t handle;
    uint32_t rate;
  } cases[] = {{"zero length", empty, Rate}, {"rate 0", full, 0}, {"handle 0", 0, Rate},
               {"unknown handle", 999, Rate}};
  for (const auto& c : cases) {
    m.Play(c.handle, 64, 0, c.rate);
    EXPECT_EQ(LastNonZero(Mix(m, 200).left), -1) << c.what;
    EXPECT_FALSE(m.Playing()) << c.what;
  }

  // Freeing a sample while it plays stops the channel (after its stop
  // ramp); its handle is gone.
  m.Play(full, 64, 0, Rate);
  Mix(m, 10);
  m.Free(full);
  EXPECT_FALSE(m.Holds(full));
  EXPECT_FALSE(m.Playing());
  EXPECT_LT(LastNonZero(Mix(m, 200).left), static_cast<int>(Rate) * MixerStopRampMs / 1000);
  EXPECT_EQ(LastNonZero(Mix(m, 200).left), -1);
  m.Play(full, 64, 0, Rate);
  EXPECT_FALSE(m.Playing());
}

// A sounding voice stopped in any way (freed, stopped, replaced by another
// sample) falls to silence over a few milliseconds, step by small step,
// instead of dropping from its level to nothing at once (a click).
TEST(Mixer, StoppedVoiceRampsDownInsteadOfCutting) {
  constexpr int RampFrames = static_cast<int>(Rate) * MixerStopRampMs / 1000;  // 176
  const std::vector<uint8_t> loud(4000, 128 + 120), quiet(4000, 128 + 10);
  const struct {
    const char* what;
    void (*stop)(EffectMixer&, uint16_t loudHandle, uint16_t quietHandle);
    int after;  // the level the output settles on: 0, or the new sample's
  } cases[] = {
      {"freed", [](EffectMixer& m, uint16_t h, uint16_t) { m.Free(h); }, 0},
      {"stopped", [](EffectMixer& m, uint16_t, uint16_t) { m.Stop(); }, 0},
      {"replaced", [](EffectMixer& m, uint16_t, uint16_t q) { m.Play(q, 64, 64, Rate); }, 10 * 128},
      {"unknown handle", [](EffectMixer& m, uint16_t, uint16_t) { m.Play(999, 64, 0, Rate); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EffectMixer m(Rate);
    const uint16_t h = m.Add(loud.data(), static_cast<uint32_t>(loud.size()));
    const uint16_t q = m.Add(quiet.data(), static_cast<uint32_t>(quiet.size()));
    m.Play(h, 64, 64, Rate);  // hard right: 120 * 128
    const Render before = Mix(m, 100);
    ASSERT_EQ(before.right.back(), 120 * 128);
    c.stop(m, h, q);
    const Render r = Mix(m, 2 * RampFrames);
    // The stopped voice alone: what is left once the new sample's level is taken off.
    auto old = [&](int f) { return (f < 0 ? before.right.back() : r.right[f] - c.after); };
    int largestStep = 0;
    for (int f = 0; f < 2 * RampFrames; f++) largestStep = std::max(largestStep, std::abs(old(f) - old(f - 1)));
    // A cut would be one step of the whole level; the ramp takes RampFrames.
    EXPECT_LE(largestStep, 2 * 120 * 128 / RampFrames);
    EXPECT_GT(r.right[RampFrames / 2], c.after + 120 * 128 / 4);
    EXPECT_EQ(r.right[RampFrames + 1], c.after);
    EXPECT_EQ(r.right.back(), c.after);
    EXPECT_EQ(LastNonZero(r.left), -1);
  }
  // Two plays before any frame is mixed (two bounces in one frame): the
  // first was never heard, so it leaves no ramp; the second starts clean.
  EffectMixer m(Rate);
  const uint16_t h = m.Add(loud.data(), static_cast<uint32_t>(loud.size()));
  const uint16_t q = m.Add(quiet.data(), static_cast<uint32_t>(quiet.size()));
  m.Play(h, 64, 64, Rate);
  m.Play(q, 64, -64, Rate);
  const Render r = Mix(m, 10);
  EXPECT_EQ(r.left[0], 10 * 128);
  EXPECT_EQ(LastNonZero(r.right), -1);
}

TEST(Mixer, DataIsCopiedAndSlotsAreReused) {
  std::vector<uint8_t> data(10, 228);
  EffectMixer m(Rate);
  std::vector<uint16_t> handles;
  for (int i = 0; i < MixerSampleSlots; i++) handles.push_back(m.Add(data.data(), 10));
  EXPECT_EQ(m.Add(data.data(), 10), 0);  // all slots taken
  m.Free(handles[5]);
  const uint16_t again = m.Add(data.data(), 10);
  EXPECT_EQ(again, handles[5]);
  std::fill(data.begin(), data.end(), 128);  // the caller's buffer is no longer used
  m.Play(again, 64, 0, Rate);
  EXPECT_EQ(Mix(m, 5).left[2], 100 * 64);
}
