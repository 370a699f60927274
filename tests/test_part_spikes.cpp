// The spikes part: the flash of a credit picture in the frame before each
// switch (the first at frame 127), the switch periods, the wall of
// thumbnails in the last 500 ticks with the switches held while it grows,
// the closing credits (fade in, 1.5 s, fade to blue), Escape, the switch
// period carried from run to run, the missing files and what it frees.
// Every palette of the test archive is told apart by its entry 1, and the
// pictures are noise, so a shown frame tells which picture and palette it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/timer.h"
#include "engine3d/object_writer.h"
#include "parts/spikes.h"
#include "support/archive_fixture.h"
#include "support/graphics_fixture.h"
#include "support/part_fixture.h"
#include "video/palette.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr int Row = 9;
constexpr uint32_t Length = 2000;
constexpr uint32_t WallTicks = 500;
constexpr uint32_t EndTicks = 100;
constexpr uint8_t StartMode = 19;
const std::set<uint8_t> SwitchModes = {22, 19, 26, 2, 16};
// Output modes that leave Screen as drawn, so the wall can be read from it.
const std::set<uint8_t> ScreenKept = {2, 16, 22};

Palette Signed(uint8_t r, uint8_t g, uint8_t b) {
  Palette p = GreyRamp();
  p[3] = r, p[4] = g, p[5] = b;
  return p;
}
Palette TexturePalette(int k) { return Signed(static_cast<uint8_t>(10 + k), 0, 0); }
// Entry 0 is stored bright; the part makes it black.
Palette CreditPalette(int c) {
  Palette p = Signed(0, static_cast<uint8_t>(10 + c), 0);
  p[0] = 63, p[1] = 0, p[2] = 63;
  return p;
}
Palette CreditShown(int c) {
  Palette p = CreditPalette(c);
  p[0] = p[1] = p[2] = 0;
  return p;
}
const Palette FloorPalette = Signed(0, 0, 20);
const Palette OroPalette = Signed(0, 0, 21);

std::vector<uint8_t> Noise(uint32_t seed, std::size_t size) {
  std::vector<uint8_t> b(65280);
  FillNoise(b.data(), seed, 1);
  b.resize(size);
  return b;
}
std::vector<uint8_t> CreditPixels(int c) { return Noise(100 + c, 64000); }

// An octahedron of radius h, each face in both windings.
MeshData Spikes(int32_t h) {
  MeshData m;
  const int32_t axes[6][3] = {{h, 0, 0}, {-h, 0, 0}, {0, h, 0}, {0, -h, 0}, {0, 0, h}, {0, 0, -h}};
  for (const auto& a : axes) {
    const int32_t n[3] = {a[0] / h * 65536, a[1] / h * 65536, a[2] / h * 65536};
    m.vertices.push_back(MeshVertex{a[0], a[1], a[2], n[0], n[1], n[2], static_cast<uint8_t>(a[0] + 128),
                                    static_cast<uint8_t>(a[1] + 128)});
  }
  for (uint16_t x : {0, 1})
    for (uint16_t y : {2, 3})
      for (uint16_t z : {4, 5}) {
        m.faces.push_back({x, y, z});
        m.faces.push_back({x, z, y});
      }
  return m;
}

std::vector<uint8_t> SeeThroughTable() {
  std::vector<uint8_t> out = Bytes("TRANSPARENCY");
  for (int i = 0; i < 65535; ++i) out.push_back(static_cast<uint8_t>(i % 256));
  return out;
}

std::vector<ArchiveInput> Entries() {
  std::vector<ArchiveInput> e;
  for (int c = 0; c < CreditPictureCount; ++c)
    e.push_back({std::string(CreditPictureNames[c]) + ".IMG", PictureBytes(CreditPalette(c), CreditPixels(c))});
  e.push_back({"FLOOR24.IMG", PictureBytes(FloorPalette, Noise(7, 64000))});
  e.push_back({"ORO.TEX", TextureBytes(Noise(8, 65536), OroPalette)});
  for (int k = 0; k < SpikeTextureCount; ++k)
    e.push_back({std::string(SpikeTextureNames[k]) + ".TEX", TextureBytes(Noise(20 + k, 65536), TexturePalette(k))});
  e.push_back({"PARANOIA.LGT", LightSetBytes(KeepTexelTable())});
  e.push_back({"PARANOIA.TRN", SeeThroughTable()});
  e.push_back({"PINCHO2.3DN", ObjectFileBytes({Spikes(90)})});
  return WithStartupEntries(e);
}

// The part lends the back buffer (the floor) to sprite slot 0; however it
// ends, the slot is as it found it.
void ExpectSlotGivenBack() {
  EXPECT_EQ(SharedSprites.slot[GrabSlot].pixels, nullptr);
  EXPECT_EQ(SharedSprites.slot[GrabSlot].width, 0);
}

// Which palette of the archive a shown palette is.
enum Kind { Texture, Credit, Floor, Oro, Blue, Black, Other };
struct PaletteId {
  Kind kind = Other;
  int index = -1;  // texture k or credit picture c
};

PaletteId Identify(const uint8_t* p) {
  for (int k = 0; k < SpikeTextureCount; ++k)
    if (std::memcmp(p, TexturePalette(k).bytes, 768) == 0) return {Texture, k};
  for (int c = 0; c < CreditPictureCount; ++c)
    if (std::memcmp(p, CreditShown(c).bytes, 768) == 0) return {Credit, c};
  if (std::memcmp(p, FloorPalette.bytes, 768) == 0) return {Floor, -1};
  if (std::memcmp(p, OroPalette.bytes, 768) == 0) return {Oro, -1};
  bool blue = true, black = true;
  for (int i = 0; i < 768; ++i) {
    blue = blue && p[i] == (i % 3 == 2 ? 63 : 0);
    black = black && p[i] == 0;
  }
  return {blue ? Blue : black ? Black : Other, -1};
}

// The cells of the 5 x 5 wall (position j at column j mod 5, row j div 5)
// that hold the top-left 64 x 40 block: how many from position 1 on in a
// row, and how many in all.
struct WallCells {
  int leading = 0, total = 0;
};
WallCells CountWall(const uint8_t* screen) {
  WallCells w;
  bool run = true;
  for (int j = 1; j < 25; ++j) {
    const int x = 64 * (j % 5), y = 40 * (j / 5);
    bool same = true;
    for (int r = 0; r < 40 && same; ++r) same = std::memcmp(screen + (y + r) * 320 + x, screen + r * 320, 64) == 0;
    w.total += same;
    run = run && same;
    w.leading += run;
  }
  return w;
}

struct LoopFrame {
  uint32_t startTicks = 0;  // PartTicks while it was drawn
  uint32_t ticks = 0;       // when shown
  uint64_t micros = 0;
  uint8_t mode = 0;         // the output mode that showed it
  PaletteId palette;
  bool creditPicture = false;  // the shown pixels are the flashed picture
  bool wallRead = false;
  WallCells wall;
};

struct EndPicture {
  uint64_t micros = 0;
  PaletteId palette;
  Palette colours;
  bool closingCredits = false;  // the pixels are credit picture 3
};

struct SpikesRun {
  PartRun run;
  std::vector<LoopFrame> frames;  // index = frame number (0 unused)
  std::vector<EndPicture> ending;
  uint32_t lastFrame() const { return static_cast<uint32_t>(frames.size() - 1); }
  // The first frame drawn with fewer than 500 ticks left.
  uint32_t wallStart() const {
    for (uint32_t f = 1; f < frames.size(); ++f)
      if (frames[f].startTicks > Length - WallTicks) return f;
    return 0;
  }
  bool flash(uint32_t f) const { return f < frames.size() && frames[f].palette.kind == Credit; }
  bool plainFlash(uint32_t f) const { return flash(f) && frames[f].palette.index >= 4; }
};

SpikesRun Observe(uint32_t seed, std::vector<ArchiveInput> entries = Entries()) {
  CreditSwitchPeriod = FirstSwitchPeriod;
  SpikesRun o;
  o.frames.resize(1);
  std::vector<uint32_t> startTicks(1);
  const std::vector<uint8_t> pictures[2] = {CreditPixels(4), CreditPixels(5)};
  const std::vector<uint8_t> closing = CreditPixels(ClosingCreditPicture);
  PartRunSettings s;
  s.row = Row;
  s.seed = seed;
  s.entries = std::move(entries);
  s.cues = [&](const CueRead& q) -> int16_t {
    if (startTicks.size() <= q.frame) startTicks.resize(q.frame + 1);
    startTicks[q.frame] = PartTicks.load();
    return -1;
  };
  s.onFrame = [&](const FrameView& v) {
    if (FrameCounter == v.frame + 1) {  // a frame of the loop, shown by ShowFrame
      LoopFrame f;
      f.startTicks = v.frame < startTicks.size() ? startTicks[v.frame] : 0;
      f.ticks = v.ticks;
      f.micros = v.micros;
      f.mode = OutputMode;
      f.palette = Identify(v.palette);
      if (f.palette.kind == Credit && f.palette.index >= 4)
        f.creditPicture = std::memcmp(v.pixels, pictures[f.palette.index - 4].data(), 64000) == 0;
      if (ScreenKept.count(f.mode) != 0 && f.palette.kind != Credit) {
        f.wallRead = true;
        f.wall = CountWall(Screen);
      }
      o.frames.push_back(f);
    } else {
      EndPicture e;
      e.micros = v.micros;
      e.palette = Identify(v.palette);
      std::memcpy(e.colours.bytes, v.palette, 768);
      e.closingCredits = std::memcmp(v.pixels, closing.data(), 64000) == 0;
      o.ending.push_back(e);
    }
  };
  o.run = RunPart(s);
  return o;
}

const SpikesRun& Standard(uint32_t seed) {
  static std::map<uint32_t, SpikesRun> runs;
  auto it = runs.find(seed);
  if (it == runs.end()) it = runs.emplace(seed, Observe(seed)).first;
  return it->second;
}
constexpr uint32_t Seeds[] = {1, 2, 3, 4};

TEST(Spikes, EveryFlashIsFollowedByASwitchFirstAt127ThenAfter3To63Frames) {
  bool plainSeen = false, effectSeen = false;
  std::set<uint8_t> modesSeen;
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const uint32_t wall = r.wallStart();
    ASSERT_GT(wall, 300u);

    // The fade to the first texture's palette, untouched until the flash.
    for (uint32_t f = 16; f < 127; ++f) {
      EXPECT_EQ(r.frames[f].palette.kind, Texture) << f;
      EXPECT_EQ(r.frames[f].palette.index, 0) << f;
      EXPECT_EQ(r.frames[f].mode, StartMode) << f;
    }
    std::vector<uint32_t> flashes;
    for (uint32_t f = 1; f < wall; ++f)
      if (r.flash(f)) flashes.push_back(f);
    ASSERT_GE(flashes.size(), 5u);
    EXPECT_EQ(flashes[0], 127u);
    // What a switch sets (output mode, texture), as it stands in each frame;
    // a flash keeps it.
    std::vector<std::pair<uint8_t, int>> state(wall);
    std::vector<bool> switched(wall, false);
    for (uint32_t f = 16; f < wall; ++f) {
      state[f] = r.flash(f) ? state[f - 1] : std::make_pair(r.frames[f].mode, r.frames[f].palette.index);
      if (f == 16) continue;
      const bool changed = state[f] != state[f - 1];
      if (r.frames[f].palette.kind == Texture) modesSeen.insert(r.frames[f].mode);
      // A switch comes in the frame after a flash; or in the frame after a
      // switch, when that one's period divides the next frame count (its
      // flash test still used the period before).
      EXPECT_TRUE(!changed || r.flash(f - 1) || switched[f - 1]) << "a change without a flash at " << f;
      switched[f] = r.flash(f - 1) || (switched[f - 1] && changed);
    }
    // The period p drawn at a switch counts on the frame counter: the next
    // flash is the frame before the first multiple of p after the switch.
    for (std::size_t i = 1; i < flashes.size(); ++i) {
      uint32_t last = flashes[i] - 1;
      while (!switched[last]) --last;
      const uint32_t next = flashes[i] + 1;
      bool fits = false;
      for (uint32_t p = 3; p <= 63; ++p) fits = fits || (next % p == 0 && next - p <= last + 1);
      EXPECT_TRUE(fits) << "no period of 3 to 63 frames gives a flash at " << flashes[i];
    }
    for (uint32_t f : flashes) {
      SCOPED_TRACE(f);
      const LoopFrame& shown = r.frames[f];
      EXPECT_NE(shown.palette.index, ClosingCreditPicture);
      if (r.plainFlash(f)) {
        plainSeen = true;
        EXPECT_EQ(shown.mode, 1) << "pictures 4 and 5 are shown plain";
        EXPECT_TRUE(shown.creditPicture);
        EXPECT_GE(r.frames[f + 1].micros - shown.micros, 50000u) << "and held 50 ms longer";
      } else {
        effectSeen = true;
        EXPECT_EQ(shown.mode, state[f - 1].first) << "through the running output mode";
      }
      EXPECT_EQ(r.frames[f + 1].palette.kind, Texture) << "the switch sets a texture's palette";
    }
    for (uint32_t f = 1; f <= r.lastFrame(); ++f) {
      const LoopFrame& shown = r.frames[f];
      EXPECT_TRUE(SwitchModes.count(shown.mode) != 0 || (shown.mode == 1 && r.plainFlash(f))) << f;
      EXPECT_NE(shown.palette.kind, Floor) << f;
      EXPECT_NE(shown.palette.kind, Oro) << f;
    }
  }
  EXPECT_TRUE(plainSeen && effectSeen) << "both kinds of flash came up";
  EXPECT_EQ(modesSeen, SwitchModes);
}

TEST(Spikes, WallBuildsOneCellEveryFourthFrameInTheLast500TicksWhileSwitchesWait) {
  uint32_t framesRead = 0;
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const uint32_t wall = r.wallStart();
    ASSERT_GT(wall, 0u);
    uint32_t count = 0, complete = 0;  // cells placed; the frame of the 25th
    int lockedTexture = -1, lockedMode = -1;
    for (uint32_t f = 1; f <= r.lastFrame(); ++f) {
      SCOPED_TRACE(f);
      const LoopFrame& shown = r.frames[f];
      if (f >= wall && count < 25 && f % 4 == 0 && ++count == 25) complete = f;
      if (f <= wall && shown.palette.kind == Texture) lockedTexture = shown.palette.index;
      if (f <= wall && !r.plainFlash(f)) lockedMode = shown.mode;
      if (shown.wallRead) {
        const int expected = static_cast<int>(std::min<uint32_t>(count, 24));
        EXPECT_EQ(shown.wall.leading, expected);
        EXPECT_EQ(shown.wall.total, expected);
        framesRead += f >= wall;
      }
      // No switch from the frame after the wall begins until it is complete.
      if (f > wall && (complete == 0 || f <= complete + 1)) {
        if (!r.plainFlash(f)) {
          EXPECT_EQ(shown.mode, lockedMode);
        }
        if (shown.palette.kind == Texture) {
          EXPECT_EQ(shown.palette.index, lockedTexture);
        }
        if (f % 4 == 0 && !r.flash(f)) {
          EXPECT_EQ(shown.palette.kind, Texture) << "the palette comes back";
        }
      }
    }
    ASSERT_NE(complete, 0u);
    // Then the switches follow the flashes again.
    bool switched = false;
    for (uint32_t f = complete + 2; f < r.lastFrame(); ++f)
      switched = switched || (r.flash(f) && r.frames[f + 1].palette.kind == Texture);
    EXPECT_TRUE(switched);
  }
  EXPECT_GT(framesRead, 50u) << "enough wall frames were shown through modes that keep the screen";
}

TEST(Spikes, ClosingCreditsFadeInStayForOneAndAHalfSecondsAndFadeToBlue) {
  const SpikesRun& r = Standard(1);
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  EXPECT_GE(r.run.ticks, Length);
  // The loop ends with the first frame shown with fewer than 100 ticks left.
  const uint32_t last = r.lastFrame();
  EXPECT_GT(r.frames[last].ticks, Length - EndTicks);
  EXPECT_LE(r.frames[last - 1].ticks, Length - EndTicks);
  for (uint32_t f = 1; f <= last; ++f) {
    const PaletteId& p = r.frames[f].palette;
    EXPECT_FALSE(p.kind == Credit && p.index == ClosingCreditPicture) << f;
  }

  const std::vector<EndPicture>& e = r.ending;
  ASSERT_EQ(e.size(), 1u + 65u + 65u) << "black, then two fades of 65 steps";
  EXPECT_EQ(e[0].palette.kind, Black);
  for (std::size_t i = 1; i < e.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(e[i].closingCredits);
    if (i >= 2 && i <= 65) {
      for (int j = 0; j < 768; ++j) ASSERT_GE(e[i].colours[j], e[i - 1].colours[j]) << "fading in";
    }
  }
  EXPECT_EQ(e[65].palette.kind, Credit);
  EXPECT_EQ(e[65].palette.index, ClosingCreditPicture);
  EXPECT_GE(e[66].micros - e[65].micros, 1500000u);
  EXPECT_LT(e[66].micros - e[65].micros, 1530000u);
  EXPECT_EQ(e.back().palette.kind, Blue);
  ExpectSlotGivenBack();
}

TEST(Spikes, EscapeEndsTheDemoAndTheSwitchPeriodCarriesOverToTheNextRun) {
  CreditSwitchPeriod = FirstSwitchPeriod;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.escapeAfterFrame = 200;  // past the first switch
  PartRun run = RunPart(s);
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text, CreditText());
  EXPECT_EQ(run.frames, 200u);
  ExpectSlotGivenBack();
  const uint16_t carried = CreditSwitchPeriod;
  ASSERT_GE(carried, 3);
  ASSERT_LE(carried, 63);

  // A second run flashes first in the frame before the first multiple of
  // the carried period.
  uint32_t firstFlash = 0;
  s.escapeAfterFrame = 0;
  s.escapeAtMs = 16000;  // while the wall grows
  s.onFrame = [&](const FrameView& v) {
    if (firstFlash == 0 && Identify(v.palette).kind == Credit) firstFlash = v.frame;
  };
  run = RunPart(s);
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.text, CreditText());
  EXPECT_NEAR(static_cast<double>(run.micros) / 1000.0, 16000.0, 60.0);
  EXPECT_EQ(firstFlash, carried - 1u);
  ExpectSlotGivenBack();
  CreditSwitchPeriod = FirstSwitchPeriod;
}

TEST(Spikes, MissingFileEndsTheDemoNamingIt) {
  std::vector<std::string> names;
  for (std::string_view n : CreditPictureNames) names.push_back(std::string(n) + ".IMG");
  for (std::string_view n : SpikeTextureNames) names.push_back(std::string(n) + ".TEX");
  for (const char* n : {"FLOOR24.IMG", "ORO.TEX", "PARANOIA.LGT", "PARANOIA.TRN", "PINCHO2.3DN"}) names.push_back(n);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Without(Entries(), name);
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.frames, 0u);
    EXPECT_EQ(run.text, FileErrorText(name));
  }
}

TEST(Spikes, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  CreditSwitchPeriod = FirstSwitchPeriod;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_GT(run.frames, 500u);
}

}  // namespace
