// The spikes part: the flash of a credit picture in the frame before each
// switch (the first at frame 127), the switch periods, the wall of
// thumbnails in the last 500 ticks with the switches held while it grows,
// the closing credits (fade in, 1.5 s, fade to blue), Escape, the switch
// period carried from run to run, the missing files and what it frees; and
// what it hands the scene and the 2D routines each frame: spike A's swing,
// spin and depth after the ball, spike B mirroring it, the light, the
// materials of each switch, the floor and the border, the cue's jump.
// Every palette of the test archive is told apart by its entry 1 and its
// white, and the pictures are noise, so a shown frame tells which picture and
// palette it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "control/timer.h"
#include "engine3d/object_writer.h"
#include "engine3d/scene_probe.h"
#include "engine3d/vecmath.h"
#include "parts/spikes.h"
#include "support/angle_steps.h"
#include "support/archive_fixture.h"
#include "support/graphics_fixture.h"
#include "support/mesh_tap.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr int Row = 9;
constexpr uint32_t Length = 2000;
constexpr uint32_t WallTicks = 500;
constexpr uint32_t EndTicks = 100;
constexpr uint8_t StartMode = Output::SmoothThenCopy;
const std::set<uint8_t> SwitchModes = {Output::Jitter, Output::SmoothThenCopy, Output::DimSmoothThenCopy,
                                       Output::InterlacedCopy, Output::CheckerCopy};
// Output modes that leave Screen as drawn, so the wall can be read from it.
const std::set<uint8_t> ScreenKept = {2, 16, 22};

Palette Signed(uint8_t r, uint8_t g, uint8_t b) {
  Palette p = GreyRamp();
  p[3] = r, p[4] = g, p[5] = b;
  return p;
}
// Each texture's palette has its own entry nearest to white: 250 + k.
Palette TexturePalette(int k) {
  Palette p = Signed(static_cast<uint8_t>(10 + k), 0, 0);
  for (int i = 244 * 3; i < 768; ++i) p[i] = 60;
  for (int c = 0; c < 3; ++c) p[(250 + k) * 3 + c] = 63;
  return p;
}
uint8_t WhiteOf(int k) { return static_cast<uint8_t>(250 + k); }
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
// The floor: its left half in one colour, its right half in another, so the
// halves stay apart however much it is magnified about the centre.
constexpr uint8_t FloorLeft = 77, FloorRight = 78;
std::vector<uint8_t> FloorPixels() {
  std::vector<uint8_t> p(64000);
  for (int i = 0; i < 64000; ++i) p[i] = i % 320 < 160 ? FloorLeft : FloorRight;
  return p;
}
std::vector<uint8_t> TextureTexels(int k) { return Noise(20 + k, 65536); }
std::vector<uint8_t> OroTexels() { return Noise(8, 65536); }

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

std::vector<uint8_t> SeeThroughTexels() {
  std::vector<uint8_t> t(65535);
  for (int i = 0; i < 65535; ++i) t[i] = static_cast<uint8_t>(i % 256);
  return t;
}
std::vector<uint8_t> SeeThroughTable() {
  std::vector<uint8_t> out = Bytes("TRANSPARENCY");
  const std::vector<uint8_t> t = SeeThroughTexels();
  out.insert(out.end(), t.begin(), t.end());
  return out;
}

std::vector<ArchiveInput> Entries() {
  std::vector<ArchiveInput> e;
  for (int c = 0; c < CreditPictureCount; ++c)
    e.push_back({std::string(CreditPictureNames[c]) + ".IMG", PictureBytes(CreditPalette(c), CreditPixels(c))});
  e.push_back({"FLOOR24.IMG", PictureBytes(FloorPalette, FloorPixels())});
  e.push_back({"ORO.TEX", TextureBytes(OroTexels(), OroPalette)});
  for (int k = 0; k < SpikeTextureCount; ++k)
    e.push_back({std::string(SpikeTextureNames[k]) + ".TEX", TextureBytes(TextureTexels(k), TexturePalette(k))});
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
  bool creditDrawn = false;    // Screen holds the pixels of the picture whose palette shows
  bool wallRead = false;
  WallCells wall;
  int dimTable = -1;          // the texture whose dim table DimTable holds
  bool borderBlack = false;   // rows 0-5, 195-199 and columns 0, 319 of Screen
  double floorLeft = 0, floorRight = 0;  // shares of the floor's colours in each half of Screen
};

// The dim tables the part builds, one per texture palette.
const std::vector<std::vector<uint8_t>>& DimTables() {
  static const std::vector<std::vector<uint8_t>> tables = [] {
    std::vector<std::vector<uint8_t>> t;
    for (int k = 0; k < SpikeTextureCount; ++k) {
      BuildDimTable(0.9, TexturePalette(k));
      t.emplace_back(DimTable, DimTable + 256);
    }
    InitDimTable();
    return t;
  }();
  return tables;
}

bool BorderBlack(const uint8_t* screen) {
  for (int y = 0; y < 200; ++y)
    if (screen[y * 320] != 0 || screen[y * 320 + 319] != 0) return false;
  for (int y : {0, 1, 2, 3, 4, 5, 195, 196, 197, 198, 199})
    for (int x = 0; x < 320; ++x)
      if (screen[y * 320 + x] != 0) return false;
  return true;
}

double Share(const uint8_t* screen, int x1, int x2, uint8_t colour) {
  int n = 0, of = 0;
  for (int y = 6; y < 195; ++y)
    for (int x = x1; x <= x2; ++x, ++of) n += screen[y * 320 + x] == colour;
  return static_cast<double>(n) / of;
}

struct EndPicture {
  uint64_t micros = 0;
  PaletteId palette;
  Palette colours;
  bool closingCredits = false;  // the pixels are credit picture 3
};

struct SpikesRun {
  PartRun run;
  MeshTap tap;
  FootprintTap feet;
  CapturedFrame wallShot;  // Screen as drawn: a frame of the wall, in a mode that keeps it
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
  const std::vector<std::vector<uint8_t>>& dims = DimTables();
  SpikesRun o;
  o.frames.resize(1);
  std::vector<uint32_t> startTicks(1);
  const std::vector<uint8_t> pictures[2] = {CreditPixels(4), CreditPixels(5)};
  const std::vector<uint8_t> closing = CreditPixels(ClosingCreditPicture);
  PartRunSettings s;
  s.row = Row;
  s.seed = seed;
  s.entries = std::move(entries);
  s.onMeshAdded = [&](const MeshAddedRecord& m) {
    o.tap.Keep(m);
    o.feet.Keep(m);
  };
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
      if (f.palette.kind == Credit && (ScreenKept.count(f.mode) != 0 || f.mode == Output::WaitCopy))
        f.creditDrawn = std::memcmp(Screen, CreditPixels(f.palette.index).data(), 64000) == 0;
      if (ScreenKept.count(f.mode) != 0 && f.palette.kind != Credit) {
        f.wallRead = true;
        f.wall = CountWall(Screen);
        f.borderBlack = BorderBlack(Screen);
        f.floorLeft = Share(Screen, 1, 150, FloorLeft);
        f.floorRight = Share(Screen, 170, 318, FloorRight);
        // A wall of a few cells, with room left for the thumbnail's source.
        if (o.wallShot.pixels.empty() && f.startTicks > Length - WallTicks && f.palette.kind == Texture &&
            f.wall.leading >= 3 && f.wall.leading <= 8)
          KeepDrawn(o.wallShot, v);
      }
      for (int k = 0; k < SpikeTextureCount; ++k)
        if (std::memcmp(DimTable, dims[k].data(), 256) == 0) f.dimTable = k;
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

// The three meshes added in each frame: spike A, the shared ball, spike B.
struct Added {
  MeshAddedRecord a, ball, b;
};
std::vector<Added> AddedPerFrame(const PartRun& run) {
  std::vector<Added> out(run.frames + 1);
  std::vector<int> count(run.frames + 1, 0);
  for (const MeshDrawn& m : run.meshes) {
    if (m.frame > run.frames) continue;
    const int i = count[m.frame]++;
    if (i == 0) out[m.frame].a = m.r;
    if (i == 1) out[m.frame].ball = m.r;
    if (i == 2) out[m.frame].b = m.r;
  }
  for (uint32_t f = 1; f <= run.frames; ++f) EXPECT_EQ(count[f], 3) << "spike A, the ball and spike B in frame " << f;
  return out;
}

// The frames that switched: each sets one of the five output modes (the
// plain mode of a flash and the mode it restores after the picture are not
// switches).
std::set<uint32_t> SwitchFrames(const PartRun& run) {
  std::set<uint32_t> out;
  bool first = true, afterFlash = false;
  for (const Drawn2D& d : run.draws) {
    if (d.r.call != Draw2D::OutputMode || d.frame > run.frames) continue;
    const bool flash = d.r.value == 1;
    if (!first && !flash && !afterFlash) out.insert(d.frame);
    first = false;
    afterFlash = flash;
  }
  return out;
}


// One axis of the swing: value = radius x wave(phase), phase += speed
// (above 360: minus 360) at every step, the step of frame f shown in frame
// f + 1. Answers whether a start phase from lo to hi, the first radius and
// speed and, after each switch, a radius of 4 to 256 (a power of two) and a
// speed of 0 to 9 explain every frame from the second on. Adds the radius
// and speed of every stretch between switches that tells them to `drawn`.
bool SwingExplained(const std::vector<double>& value, const std::set<uint32_t>& switches, int lo, int hi,
                    int radius, int speed, double (*wave)(int), std::set<std::pair<int, int>>& drawn) {
  std::set<std::tuple<int, int, int>> alive;  // phase, radius, speed
  const auto told = [&] {
    std::set<std::pair<int, int>> kinds;
    for (const auto& [p, r, v] : alive) kinds.insert({r, v});
    if (kinds.size() == 1) drawn.insert(*kinds.begin());
  };
  for (int p = lo; p <= hi; ++p) alive.insert({p, radius, speed});
  for (std::size_t f = 2; f < value.size(); ++f) {
    if (switches.count(static_cast<uint32_t>(f - 1)) != 0) {
      told();
      std::set<std::tuple<int, int, int>> drawn;
      for (const auto& [p, r, v] : alive)
        for (int e = 2; e <= 8; ++e)
          for (int sp = 0; sp <= 9; ++sp) drawn.insert({p, 1 << e, sp});
      alive = std::move(drawn);
    }
    std::set<std::tuple<int, int, int>> next;
    for (const auto& [p, r, v] : alive) {
      const int q = TurnUp(p, v);
      if (std::abs(r * wave(q) - value[f]) < 1e-6) next.insert({q, r, v});
    }
    if (next.empty()) {
      ADD_FAILURE() << "no swing gives " << value[f] << " in frame " << f;
      return false;
    }
    alive = std::move(next);
  }
  told();
  return true;
}
double SineWave(int phase) { return std::sin(phase * 0.01745329252); }
double DoubleCosineWave(int phase) { return std::cos(2.0 * phase * 0.01745329252); }

// The whole-degree step that took an angle from one frame to the next under
// "add the step, then above 360 subtract 360", or -1.
int SpinStep(double before, double after) {
  for (int d = 0; d <= 5; ++d)
    if (TurnUp(before, d) == after) return d;
  return -1;
}

TEST(Spikes, SpikeASwingsSpinsAndKeeps2Point5TimesTheBallsDepth) {
  std::set<int> spinsSeen;
  std::set<std::pair<int, int>> swingsX, swingsY;
  int spinsRedrawn = 0;
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const std::vector<Added> added = AddedPerFrame(r.run);
    const std::set<uint32_t> switches = SwitchFrames(r.run);
    ASSERT_GE(switches.size(), 5u);
    EXPECT_EQ(*switches.begin(), 128u);
    const uint32_t last = r.run.frames;

    EXPECT_EQ(added[1].a.pitch, 0.0);
    EXPECT_EQ(added[1].a.roll, 0.0);
    EXPECT_EQ(added[1].a.yaw, 0.0);
    // Spin: whole degrees per step, 1 to 5 (pitch, yaw) and 0 to 4 (roll) at
    // the start, 0 to 4 each after a switch, changing only at a switch.
    int step[3] = {-1, -1, -1};
    for (uint32_t f = 2; f <= last; ++f) {
      SCOPED_TRACE(f);
      const MeshAddedRecord &p = added[f - 1].a, &n = added[f].a;
      const int d[3] = {SpinStep(p.pitch, n.pitch), SpinStep(p.roll, n.roll), SpinStep(p.yaw, n.yaw)};
      const bool switched = switches.count(f - 1) != 0;
      for (int i = 0; i < 3; ++i) {
        ASSERT_GE(d[i], 0) << "angle " << i << " from " << (i == 0 ? p.pitch : i == 1 ? p.roll : p.yaw);
        if (f - 1 < 128) {
          EXPECT_GE(d[i], i == 1 ? 0 : 1);
          EXPECT_LE(d[i], i == 1 ? 4 : 5);
        } else {
          EXPECT_LE(d[i], 4);
        }
        if (step[i] >= 0 && !switched) {
          EXPECT_EQ(d[i], step[i]) << "angle " << i << " changed its spin without a switch";
        }
        spinsRedrawn += switched && d[i] != step[i];
        spinsSeen.insert(d[i]);
        step[i] = d[i];
      }
      EXPECT_EQ(n.posZ, 2.5 * added[f - 1].ball.posZ);
    }
    std::vector<double> x(last + 1), y(last + 1);
    for (uint32_t f = 1; f <= last; ++f) x[f] = added[f].a.posX, y[f] = added[f].a.posY;
    EXPECT_TRUE(SwingExplained(x, switches, 1, 360, 256, 2, SineWave, swingsX)) << "x = radius X sin(phase X)";
    EXPECT_TRUE(SwingExplained(y, switches, 0, 359, 128, 1, DoubleCosineWave, swingsY)) << "y = radius Y cos(2 phase Y)";
  }
  // The switches draw new swings: radii and speeds of many kinds.
  for (const std::set<std::pair<int, int>>* swings : {&swingsX, &swingsY}) {
    std::set<int> radii, speeds;
    for (const auto& [radius, speed] : *swings) radii.insert(radius), speeds.insert(speed);
    EXPECT_GE(radii.size(), 5u);
    EXPECT_GE(speeds.size(), 6u);
  }
  EXPECT_EQ(spinsSeen, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_GT(spinsRedrawn, 10) << "the switches draw new spins";
}

TEST(Spikes, StartSpinsAreDrawnFrom1To5ForPitchAndYawAnd0To4ForRoll) {
  std::set<int> seen[3];
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    CreditSwitchPeriod = FirstSwitchPeriod;
    PartRunSettings s;
    s.row = Row;
    s.seed = seed;
    s.entries = Entries();
    s.escapeAfterFrame = 2;
    const PartRun run = RunPart(s);
    ASSERT_EQ(run.frames, 2u) << run.text;
    const std::vector<Added> added = AddedPerFrame(run);
    seen[0].insert(SpinStep(added[1].a.pitch, added[2].a.pitch));
    seen[1].insert(SpinStep(added[1].a.roll, added[2].a.roll));
    seen[2].insert(SpinStep(added[1].a.yaw, added[2].a.yaw));
  }
  EXPECT_EQ(seen[0], (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(seen[1], (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(seen[2], (std::set<int>{1, 2, 3, 4, 5}));
}

TEST(Spikes, SpikeBMirrorsSpikeAAtAnEighthAndTheLightAimsAtIt) {
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const std::vector<Added> added = AddedPerFrame(r.run);
    const uint32_t last = r.run.frames;
    ASSERT_EQ(r.run.scenes.size(), last) << "one scene drawn a frame";
    double pitch = 0, roll = 0, yaw = 0;
    for (uint32_t f = 1; f <= last; ++f) {
      SCOPED_TRACE(f);
      const MeshAddedRecord &a = added[f].a, &b = added[f].b;
      ASSERT_NE(b.mesh, a.mesh);
      pitch = TurnUp(pitch, 1.0), roll = TurnDown(roll, 2.0), yaw = TurnUp(yaw, 3.0);
      EXPECT_EQ(b.pitch, pitch);
      EXPECT_EQ(b.roll, roll);
      EXPECT_EQ(b.yaw, yaw);
      EXPECT_EQ(b.posX, -a.posX / 8.0);
      EXPECT_EQ(b.posY, -a.posY / 8.0);
      EXPECT_EQ(b.posZ, 250.0);

      // From (-50, 50, -100) to (8 x, 8 y, -3 z) of spike B.
      const SceneDrawn& sc = r.run.scenes[f - 1];
      ASSERT_EQ(sc.frame, f);
      EXPECT_TRUE(sc.r.sort);
      EXPECT_TRUE(sc.r.lights[0].active);
      EXPECT_FALSE(sc.r.lights[1].active);
      const double dx = 8.0 * b.posX + 50.0, dy = 8.0 * b.posY - 50.0, dz = -3.0 * 250.0 + 100.0;
      const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
      EXPECT_NEAR(sc.r.lights[0].direction.x, dx / len, 1e-9);
      EXPECT_NEAR(sc.r.lights[0].direction.y, dy / len, 1e-9);
      EXPECT_NEAR(sc.r.lights[0].direction.z, dz / len, 1e-9);
    }
  }
}

TEST(Spikes, SwitchSetsTextureWithItsPaletteDimTableAndBallColour) {
  const std::vector<uint8_t> oro = MeshTap::Sample(OroTexels()), lights = MeshTap::Sample(KeepTexelTable()),
                             glass = MeshTap::Sample(SeeThroughTexels());
  std::vector<std::vector<uint8_t>> textures;
  for (int k = 0; k < SpikeTextureCount; ++k) textures.push_back(MeshTap::Sample(TextureTexels(k)));
  std::set<int> modesAfterSwitch, texturesSeen;
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const std::vector<Added> added = AddedPerFrame(r.run);
    const std::set<uint32_t> switches = SwitchFrames(r.run);
    int mode = ModeTexturedEnvLit;
    for (uint32_t f = 2; f <= r.run.frames; ++f) {
      SCOPED_TRACE(f);
      const Added& now = added[f];
      if (switches.count(f) != 0) {
        mode = now.a.drawMode;
        modesAfterSwitch.insert(mode);
      }
      EXPECT_EQ(now.a.drawMode, mode) << "the drawing mode changes only at a switch";
      EXPECT_EQ(r.tap.of(now.a.envMap), oro);
      EXPECT_EQ(r.tap.of(now.a.shadeTable), lights);
      EXPECT_EQ(r.tap.of(now.a.mixTable), glass);
      EXPECT_EQ(now.b.drawMode, ModeGouraudMix);
      EXPECT_EQ(now.b.shadeTable, now.a.shadeTable);
      EXPECT_EQ(now.b.mixTable, now.a.mixTable);
      const LoopFrame& shown = r.frames[f];
      // Until the first switch texture 0 (its palette fades in meanwhile).
      const int k = f < 128 ? 0 : shown.palette.kind == Texture ? shown.palette.index : -1;
      if (k < 0) continue;  // a flash
      texturesSeen.insert(k);
      EXPECT_EQ(r.tap.of(now.a.texture), textures[k]);
      EXPECT_EQ(now.ball.colour, WhiteOf(k));
      EXPECT_EQ(shown.dimTable, k);
    }
    // Spike B is spike A's object shrunk ten times.
    const std::vector<MeshVertex>& va = r.tap.mesh(added[2].a.mesh).vertices;
    const std::vector<MeshVertex>& vb = r.tap.mesh(added[2].b.mesh).vertices;
    ASSERT_EQ(va.size(), vb.size());
    for (std::size_t i = 0; i < va.size(); ++i) {
      EXPECT_EQ(vb[i].x, RoundToInt(va[i].x / 10.0));
      EXPECT_EQ(vb[i].y, RoundToInt(va[i].y / 10.0));
      EXPECT_EQ(vb[i].z, RoundToInt(va[i].z / 10.0));
    }
    EXPECT_NE(va[0].x + va[0].y + va[0].z, 0);
  }
  EXPECT_EQ(texturesSeen, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(modesAfterSwitch.size(), 11u) << "every drawing mode comes up at some switch";
}

TEST(Spikes, FloorGrowsEveryFrameExceptInFeedbackModeUnderBlackBorder) {
  uint32_t feedbackFrames = 0, keptFrames = 0;
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const uint32_t last = r.run.frames, wall = r.wallStart();
    // Per frame: the output mode in force when the border is drawn, the floor
    // drawn before it, the border boxes.
    std::vector<int> mode(last + 1, -1);
    std::vector<std::vector<Draw2DRecord>> floor(last + 1), boxes(last + 1);
    int current = -1;
    for (const Drawn2D& d : r.run.draws) {
      if (d.frame > last) break;
      if (d.r.call == Draw2D::OutputMode) current = d.r.value;
      if (d.r.call == Draw2D::Box) {
        if (boxes[d.frame].empty()) mode[d.frame] = current;
        boxes[d.frame].push_back(d.r);
      }
      if ((d.r.call == Draw2D::SpriteStretched || d.r.call == Draw2D::SpriteStretchedTransparent) && boxes[d.frame].empty())
        floor[d.frame].push_back(d.r);
    }
    for (uint32_t f = 1; f <= last; ++f) {
      SCOPED_TRACE(f);
      ASSERT_EQ(boxes[f].size(), 2u);
      EXPECT_EQ(std::make_tuple(boxes[f][0].x1, boxes[f][0].y1, boxes[f][0].x2, boxes[f][0].y2, boxes[f][0].value),
                std::make_tuple(0, 0, 319, 5, 0));
      EXPECT_EQ(std::make_tuple(boxes[f][1].x1, boxes[f][1].y1, boxes[f][1].x2, boxes[f][1].y2, boxes[f][1].value),
                std::make_tuple(0, 195, 319, 200, 0));
      if (mode[f] == 26) {
        ++feedbackFrames;
        EXPECT_TRUE(floor[f].empty()) << "no floor in the feedback mode";
        continue;
      }
      ASSERT_EQ(floor[f].size(), 1u);
      const Draw2DRecord& s = floor[f][0];
      const int n = static_cast<int>(f);
      EXPECT_EQ(s.call, Draw2D::SpriteStretched) << "opaque";
      EXPECT_EQ(s.slot, 0);
      EXPECT_EQ(std::make_tuple(s.x1, s.y1, s.x2, s.y2),
                std::make_tuple(-n, static_cast<int>(std::nearbyint(-0.8 * n)), n + 320,
                                static_cast<int>(std::nearbyint(0.8 * n)) + 200));
      const LoopFrame& shown = r.frames[f];
      if (shown.wallRead && f < wall) {
        ++keptFrames;
        EXPECT_TRUE(shown.borderBlack);
        EXPECT_GT(shown.floorLeft, 0.4) << "the floor's left half shows on the left";
        EXPECT_GT(shown.floorRight, 0.4) << "and its right half on the right";
      }
    }
  }
  EXPECT_GT(feedbackFrames, 20u);
  EXPECT_GT(keptFrames, 100u);
}

TEST(Spikes, CueOneBringsBallAndSpikesCloseForTenFrames) {
  CreditSwitchPeriod = FirstSwitchPeriod;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.cues = CuesOnFrames({{20, 1}, {21, 1}, {35, 2}, {50, 1}, {55, 1}});
  s.escapeAfterFrame = 70;
  const PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, 70u) << run.text;
  EXPECT_EQ(run.cueReads, 71u) << "one read a frame, the last in the frame that sees Escape";
  const std::vector<Added> added = AddedPerFrame(run);
  double z = 650.0, pitch = added[1].ball.pitch, roll = added[1].ball.roll, yaw = added[1].ball.yaw;
  for (uint32_t f = 1; f <= 70; ++f) {
    SCOPED_TRACE(f);
    const bool cue = f == 20 || f == 21 || f == 50 || f == 55;
    z = cue ? 400.0 : z < 650.0 ? z + 25.0 : z;
    EXPECT_EQ(added[f].ball.posZ, z);
    if (f > 1) {
      pitch = TurnUp(pitch, 0.5), roll = TurnDown(roll, 1.0), yaw = TurnUp(yaw, 1.25);
      EXPECT_EQ(added[f].ball.pitch, pitch);
      EXPECT_EQ(added[f].ball.roll, roll);
      EXPECT_EQ(added[f].ball.yaw, yaw);
      EXPECT_EQ(added[f].a.posZ, 2.5 * added[f - 1].ball.posZ);
    }
  }
  EXPECT_EQ(added[21].a.posZ, 1000.0);
  EXPECT_EQ(added[32].a.posZ, 1625.0);
  EXPECT_EQ(added[31].a.posZ, 1562.5);
}

TEST(Spikes, WallBuildsOneCellEveryFourthFrameInTheLast500TicksWhileSwitchesWait) {
  uint32_t framesRead = 0;
  for (uint32_t seed : Seeds) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    const uint32_t wall = r.wallStart();
    ASSERT_GT(wall, 0u);
    std::map<uint32_t, std::vector<Draw2DRecord>> thumbnails;
    for (const Drawn2D& d : r.run.DrawsOf(Draw2D::Thumbnail)) thumbnails[d.frame].push_back(d.r);
    uint32_t count = 0, complete = 0;  // cells placed; the frame of the 25th
    int lockedTexture = -1, lockedMode = -1;
    for (uint32_t f = 1; f <= r.lastFrame(); ++f) {
      SCOPED_TRACE(f);
      const LoopFrame& shown = r.frames[f];
      if (f >= wall && count < 25 && f % 4 == 0 && ++count == 25) complete = f;
      if (f <= wall && shown.palette.kind == Texture) lockedTexture = shown.palette.index;
      if (f <= wall && !r.plainFlash(f)) lockedMode = shown.mode;
      // The thumbnail at the wall's first cell, framed in the texture's white.
      const std::vector<Draw2DRecord>& thumbnail = thumbnails[f];
      ASSERT_EQ(thumbnail.size(), f < wall ? 0u : 1u);
      if (!thumbnail.empty()) {
        EXPECT_EQ(thumbnail[0].x1, 0);
        EXPECT_EQ(thumbnail[0].y1, 0);
        if (shown.palette.kind == Texture) {
          EXPECT_EQ(thumbnail[0].value, WhiteOf(shown.palette.index));
        }
      }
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

// The choices of the flashes and the picture of the wall, over the runs of
// two seeds: every flash shows, with its palette, the pixels of the same
// credit picture, and every picture but the closing one comes up at some
// flash; in a frame of the wall (read from Screen in a mode that keeps it)
// the top-left cell is the frame shrunk by five wherever the cells copied
// after it leave its source alone, and spike A, drawn solid, shows over the
// floor where the camera puts it, outside those cells.
TEST(Spikes, EveryCreditButTheClosingOneFlashesWholeAndTheWallCellIsTheFrameShrunk) {
  std::set<int> flashed;
  int wallFrames = 0, solidSpikes = 0;
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const SpikesRun& r = Standard(seed);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    for (uint32_t f = 1; f <= r.lastFrame(); ++f) {
      const LoopFrame& shown = r.frames[f];
      if (!r.flash(f) || f >= r.wallStart()) continue;
      flashed.insert(shown.palette.index);
      if (ScreenKept.count(shown.mode) != 0 || shown.mode == Output::WaitCopy) {
        EXPECT_TRUE(shown.creditDrawn) << "frame " << f << ": the pixels of credit " << shown.palette.index;
      }
    }
    const CapturedFrame& wall = r.wallShot;
    if (wall.pixels.empty()) continue;
    ++wallFrames;
    SCOPED_TRACE(wall.frame);
    std::vector<ScreenBox> cells;
    for (const Drawn2D& d : r.run.DrawsOf(Draw2D::CopyCorner))
      if (d.frame == wall.frame) cells.push_back({d.r.x1, d.r.y1, d.r.x1 + 63, d.r.y1 + 40});
    ASSERT_FALSE(cells.empty());
    const std::vector<Drawn2D> thumbs = r.run.DrawsOf(Draw2D::Thumbnail);
    ASSERT_TRUE(std::any_of(thumbs.begin(), thumbs.end(), [&](const Drawn2D& d) {
      return d.frame == wall.frame && d.r.x1 == 0 && d.r.y1 == 0;
    }));
    ExpectThumbnailIsReducedPicture(wall, 0, 0, cells);
    const std::vector<Footprint> added = r.feet.Of(r.run, wall.frame);
    ASSERT_EQ(added.size(), 3u) << "spike A, the ball, spike B";
    // Spike A over the floor where it lies outside the cells, unless its
    // mode draws dots, lines or the glass that shows what lies behind.
    const Footprint& spike = added[0];
    if (spike.r.drawMode <= ModeWire || spike.r.drawMode >= ModeFlatMix) continue;
    ++solidSpikes;
    cells.push_back({0, 0, 64, 40});
    Footprint outside = spike;
    std::erase_if(outside.centres, [&](const ScreenPoint& p) {
      return std::any_of(cells.begin(), cells.end(), [&](const ScreenBox& b) { return b.Holds(p.x, p.y); });
    });
    ExpectShowsItsMaterial(wall, outside, [](uint8_t c) { return c != FloorLeft && c != FloorRight; }, "spike A");
  }
  EXPECT_GT(wallFrames, 0);
  EXPECT_GT(solidSpikes, 0);
  std::set<int> credits;
  for (int c = 0; c < CreditPictureCount; ++c)
    if (c != ClosingCreditPicture) credits.insert(c);
  EXPECT_EQ(flashed, credits);
}

}  // namespace
