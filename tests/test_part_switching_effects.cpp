// The switching effects part: the first switch at frame 512, the later ones
// at the multiples of periods of 3 to 63 frames, each after a one-frame white
// flash and with the new effect's palette and zoom width; the donut's turns
// and its two swinging lights; the shards' flight, read back from the lines
// they draw; the spiral's picture, point by point, in the zoom trail; the
// shards coming in gradually in colours 0 to 100; the loop's end and the
// fade to white; Escape; the files it loads; a run on the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine3d/object_writer.h"
#include "engine3d/vecmath.h"
#include "points/points.h"
#include "support/angle_steps.h"
#include "support/box_mesh.h"
#include "support/demo_fixture.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/effect_steps.h"
#include "video/effects.h"
#include "video/screen.h"

namespace {

constexpr int Row = 8;
constexpr uint32_t Length = 1200;
constexpr uint32_t FirstSwitch = 512;
constexpr int16_t StartBorder = 15;  // the zoom tables as the program start builds them
constexpr int16_t Borders[4] = {0, 5, 13, 1};  // per effect 1..3

std::vector<uint8_t> PaletteBytes(const Palette& p, const std::string& magic = "PAL") {
  std::vector<uint8_t> out(magic.begin(), magic.end());
  out.insert(out.end(), p.bytes, p.bytes + 768);
  return out;
}

// Three palettes that differ from each other and from white.
Palette EffectPalette(int effect) {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(effect * 15);
    p[3 * i + 1] = static_cast<uint8_t>(i / 4);
    p[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
  }
  return p;
}

// The donut: two meshes, so that what the part sets on all of them shows.
std::vector<uint8_t> TwoMeshDonut() { return ObjectFileBytes({BoxMesh(300, 2), SquareMesh(200)}); }

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({{"DONUT.3DN", TwoMeshDonut()},
                             {"COLORES.RGB", PaletteBytes(EffectPalette(1))},
                             {"MORE.RGB", PaletteBytes(EffectPalette(2))},
                             {"PRUEBA.RGB", PaletteBytes(EffectPalette(3))}});
}

bool IsWhite(const uint8_t* p) {
  return std::all_of(p, p + 768, [](uint8_t c) { return c == 63; });
}
// 1..3 for an effect's palette, 0 for white, -1 for anything else.
int PaletteEffect(const uint8_t* p) {
  if (IsWhite(p)) return 0;
  for (int e = 1; e <= 3; ++e)
    if (std::memcmp(EffectPalette(e).bytes, p, 768) == 0) return e;
  return -1;
}

// Every picture shown, numbered with the frame being drawn: besides each
// frame's own picture, the flash's retrace wait inside a frame and the fade's
// after the last frame show one too.
struct Shown {
  uint32_t frame = 0;
  bool ownPicture = false;
  uint32_t ticks = 0;
  int effect = -1;  // of the palette
  int16_t border = 0;
  uint8_t brightest = 0;  // the largest pixel value
};

struct SwitchRun {
  PartRun run;
  std::vector<Shown> shown;
  std::vector<std::size_t> own;  // own[n - 1]: frame n's own picture
  const Shown& frame(std::size_t i) const { return shown[own[i]]; }
};

SwitchRun RunSwitching(PartRunSettings s) {
  SwitchRun r;
  s.row = Row;
  s.onFrame = [&](const FrameView& v) {
    Shown f;
    f.frame = v.frame;
    f.ticks = v.ticks;
    f.effect = PaletteEffect(v.palette);
    // A border a stretches columns a..319-a and rows a..199-a.
    f.border = static_cast<int16_t>(ZoomColumns[0]);
    EXPECT_EQ(ZoomRows[0], static_cast<uint32_t>(f.border * 320) * 0x10001u);
    f.brightest = *std::max_element(v.pixels, v.pixels + 64000);
    r.shown.push_back(f);
  };
  r.run = RunPart(s);
  r.own = MarkOwnPictures(r.shown, r.run.frames);
  return r;
}

const SwitchRun& Standard() {
  static const SwitchRun run = [] {
    PartRunSettings s;
    s.entries = Entries();
    return RunSwitching(s);
  }();
  return run;
}

// Is b the first multiple of p after a?
bool NextMultiple(uint32_t a, uint32_t b, uint32_t p) { return b % p == 0 && b - a <= p; }

TEST(SwitchingEffects, SwitchesAfterAWhiteFrameToAnotherEffectWithItsPaletteAndZoom) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    PartRunSettings s;
    s.entries = Entries();
    s.seed = seed;
    const SwitchRun r = seed == 1 ? Standard() : RunSwitching(s);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    ASSERT_GT(r.own.size(), FirstSwitch + 64);

    int effect = 2;
    int16_t border = StartBorder;
    std::vector<uint32_t> switches, flashes;
    for (std::size_t i = 0; i < r.own.size(); ++i) {
      const Shown& f = r.frame(i);
      SCOPED_TRACE(f.frame);
      ASSERT_NE(f.effect, -1) << "a palette of none of the effects";
      if (f.effect == 0) {
        flashes.push_back(f.frame);
      } else if (f.effect != effect) {
        // The flash is tested with the period before a switch draws the next
        // one, so a switch right after a switch comes without a flash.
        const bool afterSwitch = !switches.empty() && switches.back() == f.frame - 1;
        if (!afterSwitch) {
          ASSERT_FALSE(flashes.empty());
          ASSERT_EQ(flashes.back(), f.frame - 1) << "no flash on the frame before the switch";
        }
        switches.push_back(f.frame);
        effect = f.effect;
        border = Borders[effect];
      }
      // A flash frame keeps the zoom of its effect; a switch frame is zoomed
      // with the new width already.
      ASSERT_EQ(f.border, border);
    }
    ASSERT_GE(switches.size(), 3u);
    EXPECT_EQ(switches.front(), FirstSwitch);
    // Every flash is followed by a switch (or by the end of the loop).
    for (uint32_t n : flashes)
      EXPECT_TRUE(std::count(switches.begin(), switches.end(), n + 1) == 1 || n == r.frame(r.own.size() - 1).frame)
          << "flash at " << n;
    for (std::size_t k = 1; k < switches.size(); ++k) {
      bool period = false;
      for (uint32_t p = 3; p <= 63; ++p) period = period || NextMultiple(switches[k - 1], switches[k], p);
      EXPECT_TRUE(period) << "no period of 3 to 63 frames leads from " << switches[k - 1] << " to " << switches[k];
    }
    // The retrace of a flash shows white already.
    for (const Shown& f : r.shown)
      if (!f.ownPicture && f.frame <= r.frame(r.own.size() - 1).frame) {
        SCOPED_TRACE(f.frame);
        EXPECT_EQ(f.effect, 0);
        EXPECT_EQ(std::count(flashes.begin(), flashes.end(), f.frame), 1);
      }
  }
}

TEST(SwitchingEffects, ShardsComeInTwoEveryFourthStepInColoursUpToHundred) {
  const SwitchRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  uint8_t brightest = 0;
  for (uint32_t n = 1; n < FirstSwitch - 1; ++n) {
    SCOPED_TRACE(n);
    // Frame n draws shards 0 to 2 * ((n - 1) / 4), shard i in colour i, on a
    // cleared screen; the blur and the zoom only lower the values.
    const uint32_t lastShard = std::min(100u, 2 * ((n - 1) / 4));
    ASSERT_LE(r.frame(n - 1).brightest, lastShard);
    brightest = std::max(brightest, r.frame(n - 1).brightest);
  }
  EXPECT_GE(brightest, 40) << "the shards should show";
}

// The effect each frame draws (index n - 1): the shards at first, then the
// effect whose palette the frame before showed (a white flash keeps it).
std::vector<int> DrawnEffects(const SwitchRun& r) {
  std::vector<int> drawn(r.own.size());
  int now = 2;
  for (std::size_t i = 0; i < r.own.size(); ++i) {
    drawn[i] = now;
    if (r.frame(i).effect > 0) now = r.frame(i).effect;
  }
  return drawn;
}

// SinTable[angle] * scale div 1024, truncating.
int Swing(int angle, int scale) { return SinTable[angle] * scale / 1024; }

bool Near(const Vec3& a, const Vec3& b) {
  return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}
Vec3 Unit(Vec3 v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return Vec3{v.x / l, v.y / l, v.z / l};
}

// How many start phases p1, p2, p3 (each 0 to 359) give every donut frame's
// two light directions: both lights shine from (-150, 100, 100) towards
// to = (16 sin p1, 32 cos p2, 64 sin p3) (SinTable / 1024, truncated), the
// second with to.z times -256; per frame p1 += 1, p2 -= 2, p3 += 3.
int LightPhaseStarts(const std::vector<std::array<Vec3, 2>>& lights) {
  const Vec3 from{-150.0, 100.0, 100.0};
  int found = 0;
  for (int p2start = 0; p2start < 360; ++p2start) {
    // to.y from p2; to.x and to.z where the first light's line meets it.
    std::vector<int> tx, tz;
    int p2 = p2start;
    bool fits = true;
    for (const std::array<Vec3, 2>& l : lights) {
      const int ty = Swing(p2 + 90, 32);
      const double k = (ty - from.y) / l[0].y;
      const double x = from.x + k * l[0].x, z = from.z + k * l[0].z;
      const double rx = std::round(x), rz = std::round(z);
      fits = std::abs(x - rx) < 1e-6 && std::abs(z - rz) < 1e-6 &&
             Near(Unit(Vec3{rx - from.x, ty - from.y, -256.0 * rz - from.z}), l[1]);
      if (!fits) break;
      tx.push_back(static_cast<int>(rx));
      tz.push_back(static_cast<int>(rz));
      p2 = TurnDown(p2, 2);
    }
    if (!fits) continue;
    auto starts = [&](const std::vector<int>& seen, int scale, int step) {
      int n = 0;
      for (int start = 0; start < 360; ++start) {
        int p = start;
        bool all = true;
        for (std::size_t k = 0; k < seen.size() && all; ++k, p = TurnUp(p, step)) all = Swing(p, scale) == seen[k];
        n += all;
      }
      return n;
    };
    found += starts(tx, 16, 1) * starts(tz, 64, 3);
  }
  return found;
}

// Frames and stints (runs of frames in a row) of an effect.
std::pair<int, int> FramesAndStints(const std::vector<int>& drawn, int effect) {
  int frames = 0, stints = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    frames += drawn[i] == effect;
    stints += drawn[i] == effect && (i == 0 || drawn[i - 1] != effect);
  }
  return {frames, stints};
}

// A run, by the first of a few seeds, that shows the effect for 40 frames or
// more and brings it back at least once (the switches are random).
const SwitchRun& RunShowing(int effect) {
  static std::map<int, SwitchRun> runs;
  if (runs.count(effect) == 0) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      PartRunSettings s;
      s.entries = Entries();
      s.seed = seed;
      SwitchRun r = seed == 1 ? Standard() : RunSwitching(s);
      const auto [frames, stints] = FramesAndStints(DrawnEffects(r), effect);
      if ((frames >= 40 && stints >= 2) || seed == 8) {
        runs[effect] = std::move(r);
        break;
      }
    }
  }
  return runs[effect];
}

TEST(SwitchingEffects, DonutTumblesFlatShadedUnderTwoLightsSwingingFromOnePoint) {
  const SwitchRun& r = RunShowing(1);
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::vector<int> drawn = DrawnEffects(r);
  std::map<uint32_t, std::vector<MeshDrawn>> meshes;
  for (const MeshDrawn& m : r.run.meshes) meshes[m.frame].push_back(m);
  std::map<uint32_t, std::vector<SceneDrawn>> scenes;
  for (const SceneDrawn& sc : r.run.scenes) scenes[sc.frame].push_back(sc);

  // The donut keeps its turns while it is not shown: starting at pitch 90,
  // each of its frames turns yaw by 1, pitch by -2 and roll by 3.
  double roll = 0.0, pitch = 90.0, yaw = 0.0;
  std::vector<std::array<Vec3, 2>> lights;
  int stints = 0;
  for (uint32_t n = 1; n <= drawn.size(); ++n) {
    SCOPED_TRACE(n);
    if (drawn[n - 1] != 1) {
      ASSERT_EQ(meshes.count(n) + scenes.count(n), 0u) << "a 3D object in another effect";
      continue;
    }
    stints += n == 1 || drawn[n - 2] != 1;
    yaw = TurnUp(yaw, 1.0);
    pitch = TurnDown(pitch, 2.0);
    roll = TurnUp(roll, 3.0);
    ASSERT_EQ(meshes[n].size(), 2u) << "both meshes of the donut, once";
    for (const MeshDrawn& d : meshes[n]) {
      ASSERT_EQ(PlacementOf(d.r), (Placement{0.0, 0.0, 5000.0, roll, pitch, yaw}));
      ASSERT_EQ(d.r.drawMode, ModeFlat);
    }
    ASSERT_EQ(scenes[n].size(), 1u);
    const SceneDrawnRecord& sc = scenes[n][0].r;
    EXPECT_TRUE(sc.sort);
    ASSERT_TRUE(sc.lights[0].active && sc.lights[1].active);
    lights.push_back({sc.lights[0].direction, sc.lights[1].direction});
  }
  ASSERT_GE(lights.size(), 40u) << "the run should show the donut a while";
  EXPECT_GE(stints, 2) << "the run should show the donut come back";
  EXPECT_GE(LightPhaseStarts(lights), 1) << "no start phases give the lights seen";
}

// The rotation-free view of the shards in their k-th frame (index k - 1):
// the shift moveX, moveY, the screen-plane turn angleB and the last shard drawn.
struct ShardView {
  int moveX, moveY, angleB, lastShard;
};
std::vector<ShardView> ShardViews(std::size_t frames) {
  std::vector<ShardView> views;
  int phase = 0, spin = 0, steps = 0, last = 0, angleB = 0;
  for (std::size_t k = 0; k < frames; ++k) {
    views.push_back({Swing(phase, 512), Swing(phase + 90, 256), angleB, last});
    phase = TurnUp(phase, 3);
    angleB += spin;
    if (angleB > 360) angleB = 0;
    if (angleB < 0) angleB = 360;
    if (++steps % 128 == 0) {
      spin = static_cast<int16_t>(-2 * spin);
      if (spin == 0) spin = 1;
    }
    if (steps % 4 == 0 && last < 100) last += 2;
  }
  return views;
}

struct Pt {
  int x, y;
  bool operator==(const Pt&) const = default;
};
// A shard's three corners when all three of its sides were drawn whole: every
// end inside the screen's border, each corner the end two sides share.
std::optional<std::array<Pt, 3>> WholeShard(const std::vector<Drawn2D>& sides) {
  if (sides.size() != 3) return std::nullopt;
  std::array<std::array<Pt, 2>, 3> e;
  for (int k = 0; k < 3; ++k) {
    e[k] = {Pt{sides[k].r.x1, sides[k].r.y1}, Pt{sides[k].r.x2, sides[k].r.y2}};
    for (const Pt& p : e[k])
      if (p.x < 1 || p.x > 318 || p.y < 1 || p.y > 198) return std::nullopt;
  }
  auto shared = [](const std::array<Pt, 2>& a, const std::array<Pt, 2>& b) -> std::optional<Pt> {
    for (const Pt& p : a)
      if (p == b[0] || p == b[1]) return p;
    return std::nullopt;
  };
  // Sides P1-P2, P2-P3, P3-P1.
  const std::optional<Pt> p1 = shared(e[2], e[0]), p2 = shared(e[0], e[1]), p3 = shared(e[1], e[2]);
  if (!p1 || !p2 || !p3 || *p1 == *p2 || *p2 == *p3 || *p3 == *p1) return std::nullopt;
  return std::array<Pt, 3>{*p1, *p2, *p3};
}

int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
int CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
// The values X that project to q with depth z: (X * 512) div z = q, truncated.
std::pair<int, int> ProjectedFrom(int q, int z) {
  const int64_t qz = int64_t{q} * z;
  const int64_t lo = q > 0 ? qz : q < 0 ? qz - z + 1 : -z + 1;
  const int64_t hi = q > 0 ? qz + z - 1 : q < 0 ? qz : z - 1;
  return {CeilDiv(lo, 512), FloorDiv(hi, 512)};
}

// The point engine set to a shard frame's view.
PointObject ShardEngine(const ShardView& v) {
  PointObject view;
  PointDefaults(view);
  view.moveX = v.moveX;
  view.moveY = v.moveY;
  view.moveZ = 500;
  view.angleB = static_cast<int16_t>(v.angleB);
  return view;
}

// Every corner (x, y) at depth z that the view (prepared) projects to p,
// within the ranges: the screen point gives ranges of the turned x and y,
// which turned back give the corner to within a pixel or two.
std::vector<Pt> CornersProjectedTo(Pt p, int z, PointObject& view, std::pair<int, int> xr, std::pair<int, int> yr) {
  const auto [ulo, uhi] = ProjectedFrom(p.x - 160, z + 500);
  const auto [tlo, thi] = ProjectedFrom(p.y - 100, z + 500);
  const double c = SinTable[view.angleB + 90] / 1024.0, s = SinTable[view.angleB] / 1024.0;
  std::set<std::pair<int, int>> found;
  for (int u = ulo - view.moveX; u <= uhi - view.moveX; ++u)
    for (int t = tlo - view.moveY; t <= thi - view.moveY; ++t) {
      const int x0 = static_cast<int>(std::lround(u * c - t * s)), y0 = static_cast<int>(std::lround(u * s + t * c));
      for (int x = x0 - 3; x <= x0 + 3; ++x)
        for (int y = y0 - 3; y <= y0 + 3; ++y) {
          if (x < xr.first || x > xr.second || y < yr.first || y > yr.second) continue;
          view.pointX = x;
          view.pointY = y;
          view.pointZ = z;
          ProjectPoint(view);
          if (view.screenX == p.x && view.screenY == p.y) found.insert({x, y});
        }
    }
  std::vector<Pt> out;
  for (const auto& [x, y] : found) out.push_back({x, y});
  return out;
}

// Can a shard that starts at depth z0 in its first frame, with corners fixed
// until it passes the viewer, give the corners seen? Per frame drawn: turned
// by the view's angleB, moved by its shift, projected at depth z + 500, then
// z -= 100; below 1 it starts afresh at 5000 with new corners (the first
// from -400 to 399). While the view has not turned, the corners narrow to
// ranges; once it turns, each corner keeps the points of its range that the
// point engine projects where it was seen. turnedChecks counts the corners
// so checked.
bool ShardFits(int z0, const std::vector<std::optional<std::array<Pt, 3>>>& seen, const std::vector<ShardView>& views,
               int shard, int* turnedChecks) {
  using Range = std::pair<int, int>;
  auto fresh = [] {
    return std::array<Range, 6>{Range{-400, 399}, Range{-400, 399}, Range{-800, 798},
                                Range{-800, 798}, Range{-1200, 1197}, Range{-1200, 1197}};
  };
  std::array<Range, 6> c = fresh();
  std::array<std::vector<Pt>, 3> points;  // per corner, once the view turns
  int checks = 0;
  int z = z0;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const ShardView& v = views[k];
    if (shard > v.lastShard) continue;
    if (seen[k] && v.angleB == 0 && points[0].empty()) {
      for (int corner = 0; corner < 3; ++corner) {
        const Pt p = (*seen[k])[corner];
        const auto [xlo, xhi] = ProjectedFrom(p.x - 160, z + 500);
        const auto [ylo, yhi] = ProjectedFrom(p.y - 100, z + 500);
        Range& x = c[2 * corner];
        Range& y = c[2 * corner + 1];
        x = {std::max(x.first, xlo - v.moveX), std::min(x.second, xhi - v.moveX)};
        y = {std::max(y.first, ylo - v.moveY), std::min(y.second, yhi - v.moveY)};
        if (x.first > x.second || y.first > y.second) return false;
      }
    } else if (seen[k]) {
      PointObject view = ShardEngine(v);
      PreparePointRotation(view);
      for (int corner = 0; corner < 3; ++corner) {
        const Pt at = (*seen[k])[corner];
        std::vector<Pt>& from = points[corner];
        if (from.empty()) {
          from = CornersProjectedTo(at, z, view, c[2 * corner], c[2 * corner + 1]);
        } else {
          std::erase_if(from, [&](const Pt& p) {
            view.pointX = p.x;
            view.pointY = p.y;
            view.pointZ = z;
            ProjectPoint(view);
            return view.screenX != at.x || view.screenY != at.y;
          });
        }
        if (from.empty()) return false;
        ++checks;
      }
    }
    z -= 100;
    if (z < 1) {
      z = 5000;
      c = fresh();
      for (std::vector<Pt>& p : points) p.clear();
    }
  }
  *turnedChecks += checks;
  return true;
}

TEST(SwitchingEffects, ShardsFlyAtTheViewerWhileTheViewShiftsAndTurns) {
  const SwitchRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::vector<int> drawn = DrawnEffects(r);
  std::map<uint32_t, std::vector<Drawn2D>> lines;
  for (const Drawn2D& d : r.run.DrawsOf(Draw2D::Line)) lines[d.frame].push_back(d);

  // The shards' own frames, in order, with the sides of each shard.
  std::vector<std::map<int, std::vector<Drawn2D>>> frames;
  for (uint32_t n = 1; n <= drawn.size(); ++n) {
    if (drawn[n - 1] != 2) {
      ASSERT_EQ(lines.count(n), 0u) << "lines in frame " << n << " of effect " << drawn[n - 1];
      continue;
    }
    frames.emplace_back();
    for (const Drawn2D& d : lines[n]) frames.back()[d.r.value].push_back(d);
  }
  const std::vector<ShardView> views = ShardViews(frames.size());
  ASSERT_GT(views.size(), 200u);
  ASSERT_EQ(views[199].lastShard, 98);
  ASSERT_EQ(views[200].lastShard, 100);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE(k + 1);
    ASSERT_FALSE(frames[k].empty());
    // Shard i in colour i, up to the last one drawn; at most three sides each.
    ASSERT_LE(frames[k].rbegin()->first, views[k].lastShard);
    for (const auto& [colour, sides] : frames[k]) ASSERT_LE(sides.size(), 3u);
  }
  // The shards seen whole in the frames before the view starts turning must
  // fit one start depth from 0 to 4999 each, and so must what they show of
  // their corners once it turns (angleB by a spin of 1, -2, 4, ... that
  // doubles every 128 steps).
  int tracked = 0, turnedChecks = 0;
  for (int shard = 0; shard <= 100; ++shard) {
    SCOPED_TRACE(shard);
    std::vector<std::optional<std::array<Pt, 3>>> seen(frames.size());
    int whole = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const auto it = frames[k].find(shard);
      if (it != frames[k].end()) seen[k] = WholeShard(it->second);
      whole += seen[k].has_value() && views[k].angleB == 0 && k < 128;
    }
    if (whole < 3) continue;
    ++tracked;
    bool fits = false;
    for (int z0 = 0; z0 < 5000 && !fits; ++z0) fits = ShardFits(z0, seen, views, shard, &turnedChecks);
    EXPECT_TRUE(fits) << "seen whole in " << whole << " frames, but no start depth fits";
  }
  EXPECT_GE(tracked, 20);
  EXPECT_GE(turnedChecks, 1000) << "too few corners seen after the view starts turning";
}

// The spiral table: entry i = (i sin i, i cos i in degrees, i tan i in radians), rounded.
struct SpiralEntry {
  int32_t x, y, z;
};
std::vector<SpiralEntry> SpiralTable() {
  std::vector<SpiralEntry> t;
  for (int i = 0; i <= 5000; ++i) {
    const double d = i;
    t.push_back({static_cast<int32_t>(std::nearbyint(d * std::sin(d * 0.01745329252))),
                 static_cast<int32_t>(std::nearbyint(d * std::cos(d * 0.01745329252))),
                 static_cast<int32_t>(std::nearbyint(d * std::sin(d) / std::cos(d)))});
  }
  return t;
}

TEST(SwitchingEffects, SpiralTurnsItsPointsColouredByColumnIntoTheZoomTrail) {
  // Each frame's own picture and the buffer the next frame draws onto (the
  // zoomed copy), kept for the spiral's frames.
  struct Kept {
    uint32_t frame;
    int spiralFrame;                 // 1 for the spiral's first frame
    std::vector<uint8_t> base;       // what the frame drew onto
    std::vector<uint8_t> shown;      // its own picture
  };
  std::vector<Kept> kept;
  // The switches are random: the first of a few seeds whose run shows the
  // spiral for 40 frames or more and brings it back.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    kept.clear();
    std::vector<uint8_t> base(FullBufferSize, 0);  // the cleared screen of the start
    int next = 2, spiralFrames = 0;
    uint32_t lastOwn = 0;
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.seed = seed;
    s.onFrame = [&](const FrameView& v) {
      // ShowFrame's picture (the counter reads 1 in the first frame and
      // counts it before the picture), not the flash's retrace or the fade's.
      if (FrameCounter != v.frame + 1 || v.frame == lastOwn) return;
      lastOwn = v.frame;
      if (next == 3 && ++spiralFrames <= 120)
        kept.push_back({v.frame, spiralFrames, base, std::vector<uint8_t>(v.pixels, v.pixels + 64000)});
      const int effect = PaletteEffect(v.palette);
      if (effect > 0) next = effect;
      base.assign(DrawTarget, DrawTarget + FullBufferSize);
    };
    const PartRun run = RunPart(s);
    ASSERT_TRUE(run.returned) << run.text;
    const bool cameBack = !kept.empty() && kept.back().frame - kept.front().frame !=
                                               static_cast<uint32_t>(kept.back().spiralFrame - kept.front().spiralFrame);
    if (kept.size() >= 40 && cameBack) break;
  }
  ASSERT_GE(kept.size(), 40u);

  // angleC from 90 up by 1, angleB down by 1, angleA up by 2 a frame of the
  // spiral, which keeps them while it is not shown.
  const std::vector<SpiralEntry> table = SpiralTable();
  PointObject view;
  PointDefaults(view);
  view.angleC = 90;
  view.moveZ = 5000;
  int at = 1;
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.frame);
    for (; at < k.spiralFrame; ++at) {
      view.angleC = TurnUp(view.angleC, 1);
      view.angleB = TurnDown(view.angleB, 1);
      view.angleA = TurnUp(view.angleA, 2);
    }
    // Entries 0 to 4999 in colour screenX mod 256 (columns 0 and 256 left
    // out), the top and bottom rows cleared, then the smoothing of the trail.
    std::vector<uint8_t> expect = k.base;
    PreparePointRotation(view);
    int points = 0;
    for (int i = 0; i < 5000; ++i) {
      view.pointX = table[i].x;
      view.pointY = table[i].y;
      view.pointZ = table[i].z;
      ProjectPoint(view);
      if (view.screenX < 0 || view.screenX > 319 || view.screenY < 0 || view.screenY > 199) continue;
      if (view.screenX % 256 == 0) continue;
      expect[view.screenY * 320 + view.screenX] = static_cast<uint8_t>(view.screenX % 256);
      ++points;
    }
    ASSERT_GT(points, 500);
    std::fill(expect.begin(), expect.begin() + 320, 0);
    std::fill(expect.begin() + 199 * 320, expect.begin() + 200 * 320, 0);
    Smooth(expect.data());
    int wrong = 0;
    for (int p = 0; p < 64000; ++p) wrong += expect[p] != k.shown[p];
    ASSERT_EQ(wrong, 0) << "pixels unlike the spiral's in spiral frame " << k.spiralFrame;
  }
}

TEST(SwitchingEffects, LoopEndsOnItsLengthThenFadesToWhiteAndGivesBackItsMemory) {
  const SwitchRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  const std::size_t frames = r.own.size();
  ASSERT_GT(frames, 2u);
  EXPECT_GE(r.frame(frames - 1).ticks, Length);
  EXPECT_LT(r.frame(frames - 2).ticks, Length);
  // The fade: 65 retraces after the last frame, ending white.
  const std::size_t after = r.shown.size() - 1 - r.own.back();
  EXPECT_EQ(after, 65u);
  EXPECT_EQ(r.shown.back().effect, 0);
}

TEST(SwitchingEffects, EscapeEndsThePartBeforeTheFrameIsShown) {
  const SwitchRun& normal = Standard();
  struct Case {
    const char* name;
    uint32_t heldAfter;  // held from this frame's picture on
    bool returns;
  } cases[] = {
      {"third frame", 3, false},
      // The flash frame's white retrace comes before its Escape test.
      {"before the first flash", FirstSwitch - 2, false},
      {"from the last frame, through the fade", normal.run.frames, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = c.heldAfter;
    const PartRun run = RunPart(s);
    EXPECT_EQ(run.returned, c.returns);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, c.returns ? normal.run.frames : c.heldAfter);
    EXPECT_EQ(run.presents, c.returns ? normal.run.presents : c.heldAfter + (c.heldAfter + 1 == FirstSwitch - 1));
  }
}

TEST(SwitchingEffects, FilesItLoadsAndWhatAFailedLoadPrints) {
  auto replaced = [](const std::string& name, std::vector<uint8_t> data) {
    std::vector<ArchiveInput> e = Without(Entries(), name);
    e.push_back({name, std::move(data)});
    return e;
  };
  struct Case {
    std::string name;
    std::vector<ArchiveInput> entries;
    std::string text;
  } cases[] = {
      {"no donut", Without(Entries(), "DONUT.3DN"), FileErrorText("DONUT.3DN")},
      {"no COLORES", Without(Entries(), "COLORES.RGB"), FileErrorText("COLORES.RGB")},
      // These two print the bare file name.
      {"no MORE", Without(Entries(), "MORE.RGB"), "MORE.RGB\n"},
      {"damaged MORE", replaced("MORE.RGB", PaletteBytes(EffectPalette(2), "pal")), "MORE.RGB\n"},
      {"no PRUEBA", Without(Entries(), "PRUEBA.RGB"), "PRUEBA.RGB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = c.entries;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.frames, 0u);
  }
}

TEST(SwitchingEffects, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  uint32_t whiteFrames = 0;
  std::vector<uint8_t> before(768), atSwitch(768);
  s.onFrame = [&](const FrameView& v) {
    const uint32_t n = v.frame;
    if (n == FirstSwitch - 2) before.assign(v.palette, v.palette + 768);
    if (n == FirstSwitch) atSwitch.assign(v.palette, v.palette + 768);
    if (n == FirstSwitch - 1 && IsWhite(v.palette)) ++whiteFrames;
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_EQ(whiteFrames, 2u) << "the flash frame's retrace wait and its own picture";
  EXPECT_FALSE(IsWhite(before.data()));
  EXPECT_NE(before, atSwitch) << "the first switch should bring another palette";
}

// The effects over the runs of two seeds: the part picks the next effect from
// its three, never the one running; every one of the three comes up, each
// shown in its own palette, and nothing else but the white flashes does.
TEST(SwitchingEffects, EveryEffectComesUpAndNoOtherPicture) {
  std::multiset<int> shown;
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    PartRunSettings s;
    s.entries = Entries();
    s.seed = seed;
    const SwitchRun r = seed == 1 ? Standard() : RunSwitching(s);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    for (std::size_t i = 0; i < r.own.size(); ++i)
      if (r.frame(i).effect != 0) shown.insert(r.frame(i).effect);
  }
  ExpectEveryEntryAndNothingElse(shown, std::set<int>{1, 2, 3});
}

// The picture of a donut frame (the sixth of the first donut): the donut's
// faces, drawn flat and lit, show where the camera puts them, over the zoom
// trail of the frames before, which has faded to below their light.
TEST(SwitchingEffects, DonutShowsWhereTheCameraPutsItOverTheZoomTrail) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  FootprintTap feet;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  CapturedFrame donut;
  uint32_t donutFrames = 0;
  s.onFrame = [&](const FrameView& v) {
    if (PaletteEffect(v.palette) != 1) return;
    if (donut.frame != v.frame && ++donutFrames > 6) return;
    donut.frame = v.frame;
    donut.pixels.assign(v.pixels, v.pixels + 64000);
    std::memcpy(donut.palette.bytes, v.palette, 768);
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_FALSE(donut.pixels.empty());
  const std::vector<Footprint> meshes = feet.Of(run, donut.frame);
  ASSERT_EQ(meshes.size(), 2u) << "the donut's two meshes";
  // The trail: the brightest pixel outside the donut's bounds.
  int trail = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (!meshes[0].bounds.Holds(x, y) && !meshes[1].bounds.Holds(x, y)) trail = std::max(trail, int{donut.at(x, y)});
  ASSERT_LT(trail, 200) << "the trail has faded";
  // Most faces are lit brighter than any of the trail (those turned from
  // both lights are dark).
  Footprint both = meshes[0];
  both.centres.insert(both.centres.end(), meshes[1].centres.begin(), meshes[1].centres.end());
  ExpectShowsItsMaterial(donut, both, [&](uint8_t c) { return c > trail; }, "the donut", 0.7);
}

}  // namespace
