// The ninth part. One of three effects is shown at a time in the zoom
// feedback, and the part switches between them at random moments: a white
// flash for one frame, then the new effect with its own palette and zoom
// width. The effects are a flat-shaded donut under two swinging lights, line
// shards flying at the viewer while they circle the screen centre, and a
// turning spiral cloud of 5000 points coloured by their screen column. Every
// effect keeps its state while another one is shown.
#include <cmath>
#include <string>

#include "control/demo.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/vecmath.h"
#include "fills/primitives.h"
#include "parts/parts.h"
#include "points/points.h"
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

// Keeps three effects set up side by side in one state object and runs the one that is current.
// PartSwitchingEffects calls SetUp once, then Frame until the part's time is up, then Finish.
// Frame draws the current effect, decides from the frame counter whether to flash or switch, and
// shows the picture. ShowFrame's return value goes into FrameSteps, which sets how many motion
// steps the next effect frame makes, so movement follows elapsed steps while drawing happens once
// a frame.
constexpr Output::Mode ZoomFeedbackMode = Output::ZoomFeedback;
constexpr uint32_t FirstPeriod = 512;  // frames before the first switch

// Numbered from 1 without gaps, because SwitchEffect picks the next one as 1 +
// Random(EffectCount).
enum Effect : int16_t { Donut = 1, Shards = 2, Spiral = 3 };
constexpr int16_t EffectCount = 3;
// The zoom borders of the three effects.
constexpr int16_t DonutBorder = 5;
constexpr int16_t ShardBorder = 13;
constexpr int16_t SpiralBorder = 1;

constexpr int ShardCount = 101;  // 0..100
constexpr int16_t ShardSpread = 400;
constexpr int16_t ShardFar = 5000;
constexpr int16_t ShardStep = 100;  // towards the viewer per step
constexpr int16_t LastShard = 100;

constexpr int SpiralEntries = 5001;  // 0..5000; entry 5000 is never drawn
constexpr int SpiralDrawn = 5000;

struct Shard {
  int16_t x1, y1, x2, y2, x3, y3, z;
};
struct SpiralPoint {
  int32_t x, y, z;
};

struct State {
  int16_t effect = Shards;
  uint32_t period = FirstPeriod;
  Palette colores, more, prueba;

  // The donut.
  Object3D donut = nullptr;
  Scene scene;
  int16_t light1 = -1, light2 = -1;
  Vec3 from, to;
  int16_t p1 = 0, p2 = 0, p3 = 0;

  // The shards.
  Shard* shards = nullptr;
  PointObject* shardView = nullptr;
  int16_t phase = 0;
  int16_t spin = 0;
  uint16_t steps = 0;
  // Highest shard index moved and drawn so far; ShardsFrame raises it to LastShard.
  int16_t lastShard = 0;

  // The spiral.
  SpiralPoint* spiral = nullptr;
  PointObject* spiralView = nullptr;
};

State s;

int16_t Lo16(int32_t v) { return static_cast<int16_t>(v); }
// Whole-degree angles: above 360 after a step up, take 360 off; below 0 after
// a step down, add 360.
int16_t Up(int16_t angle, int16_t step) {
  // An angle of exactly 360 stays 360, so callers that add 90 before a table lookup can reach
  // index 450.
  angle = Lo16(angle + step);
  return angle > 360 ? Lo16(angle - 360) : angle;
}
int16_t Down(int16_t angle, int16_t step) {
  angle = Lo16(angle - step);
  return angle < 0 ? Lo16(angle + 360) : angle;
}
double TurnUp(double angle, double step) {
  angle += step;
  return angle > 360.0 ? angle - 360.0 : angle;
}
double TurnDown(double angle, double step) {
  angle -= step;
  return angle < 0.0 ? angle + 360.0 : angle;
}

// Each corner is offset from the one before, so the first lies within 400 of the centre, the
// second within 800 and the third within 1200. All three share one depth.
void NewShard(Shard& d) {
  d.x1 = RandomBetween(-ShardSpread, ShardSpread);
  d.y1 = RandomBetween(-ShardSpread, ShardSpread);
  d.x2 = Lo16(d.x1 + RandomBetween(-ShardSpread, ShardSpread));
  d.y2 = Lo16(d.y1 + RandomBetween(-ShardSpread, ShardSpread));
  d.x3 = Lo16(d.x2 + RandomBetween(-ShardSpread, ShardSpread));
  d.y3 = Lo16(d.y2 + RandomBetween(-ShardSpread, ShardSpread));
  d.z = ShardFar;
}

template <class T> T* Block(uint32_t count, const char* what) {
  T* p = nullptr;
  if (!GetBlock(p, static_cast<uint32_t>(count * sizeof(T))))
    Fail(std::string("Not enough memory for the ") + what);
  return p;
}
// The count must equal the one given to Block, since the byte size is worked out again here.
template <class T> void Release(T*& p, uint32_t count) { FreeBlock(p, static_cast<uint32_t>(count * sizeof(T))); }

void SetUpDonut() {
  if (!LoadObject(s.donut, "DONUT")) FailFile("DONUT.3DN");
  SetDrawMode(s.donut, -1, ModeFlat);
  s.donut->posZ = 5000.0;
  s.donut->pitch = 90.0;
  if (!LoadPalette(s.colores, "COLORES")) FailFile("COLORES.RGB");
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");
  s.light1 = AddLight(s.scene);
  s.light2 = AddLight(s.scene);
  s.from = Vec3{-150.0, 100.0, 100.0};
  s.p1 = static_cast<int16_t>(Random(360));
  s.p2 = static_cast<int16_t>(Random(360));
  s.p3 = static_cast<int16_t>(Random(360));
}

void SetUpShards() {
  s.shards = Block<Shard>(ShardCount, "shards");
  for (int i = 0; i < ShardCount; ++i) NewShard(s.shards[i]);
  // Replaces the far depth NewShard has just set, so the shards start scattered instead of
  // arriving together as one wall.
  for (int i = 0; i < ShardCount; ++i) s.shards[i].z = static_cast<int16_t>(Random(ShardFar));
  if (!LoadPalette(s.more, "MORE")) Fail("MORE.RGB");
  s.shardView = Block<PointObject>(1, "shard view");
  PointDefaults(*s.shardView);
  s.shardView->moveZ = 500;
  s.phase = 0;
  s.spin = 0;
  s.steps = 0;
  s.lastShard = 0;
}

// Entry i lies at radius i and angle i degrees: entry 90 is at (90, 0), entry 360 at (0, 360), and
// the 5000 drawn points make almost 14 turns. Depths can be far larger than i: entry 11 gets about
// -2485.
void SetUpSpiral() {
  if (!LoadPalette(s.prueba, "PRUEBA")) Fail("PRUEBA.RGB");
  s.spiral = Block<SpiralPoint>(SpiralEntries, "spiral");
  for (int i = 0; i < SpiralEntries; ++i) {
    const double d = i;
    s.spiral[i].x = RoundToInt(d * std::sin(d * DegToRad));
    s.spiral[i].y = RoundToInt(d * std::cos(d * DegToRad));
    // The tangent of i taken in radians scatters the depths.
    s.spiral[i].z = RoundToInt(d * std::sin(d) / std::cos(d));
  }
  s.spiralView = Block<PointObject>(1, "spiral view");
  PointDefaults(*s.spiralView);
  s.spiralView->angleC = 90;
  s.spiralView->moveZ = 5000;
}

void SetUp() {
  ResetPartTicks();
  // Overwrites the pointers without freeing anything, so Finish must have released an earlier
  // run's blocks first.
  s = State{};
  ClearBuffers();
  SetOutputMode(ZoomFeedbackMode);
  SetUpDonut();
  SetUpShards();
  SetUpSpiral();
  // The zoom tables stay as the part finds them until the first switch.
  s.effect = Shards;
  SetWholePalette(s.more);
  s.period = FirstPeriod;
  FrameSteps = ResetFrameCounter();
  // Frame switches whenever the counter is a multiple of the period, and 0 counts as one; moving
  // past it keeps the first effect on screen.
  ++FrameCounter;
}

// The division drops the fraction, so small scales move in whole units: a table value of 100 with
// scale 16 gives 1.
int32_t Swing(int16_t angle, int32_t scale) { return SinTable[angle] * scale / 1024; }

void DonutFrame() {
  for (uint16_t step = 0; step < FrameSteps; ++step) {
    s.to.x = Swing(s.p1, 16);
    s.p1 = Up(s.p1, 1);
    s.to.y = Swing(static_cast<int16_t>(s.p2 + 90), 32);
    s.p2 = Down(s.p2, 2);
    s.to.z = Swing(s.p3, 64);
    s.p3 = Up(s.p3, 3);
    AimLight(s.scene, s.light1, s.from, s.to);
    // The second light reuses the target just given to the first, with its depth mirrored and
    // enlarged: 64 becomes -16384. The first light must therefore be aimed before this line.
    s.to.z = -s.to.z * 256.0;
    AimLight(s.scene, s.light2, s.from, s.to);
    Mesh& m = *s.donut;
    m.yaw = TurnUp(m.yaw, 1.0);
    m.pitch = TurnDown(m.pitch, 2.0);
    m.roll = TurnUp(m.roll, 3.0);
  }
  AddObject(s.scene, s.donut);
  DrawScene(s.scene, true);
}

struct Corner {
  int16_t x, y;
};

// Uses the shared shard view as scratch space and copies the result out, because the next call
// overwrites it. ShardsFrame prepares the rotation before the first call.
Corner Project(int16_t x, int16_t y, int16_t z) {
  PointObject& v = *s.shardView;
  v.pointX = x;
  v.pointY = y;
  v.pointZ = z;
  ProjectPoint(v);
  return Corner{v.screenX, v.screenY};
}

// The clipped ends sit in the global ClippedLine, so they are drawn before another clip can
// replace them.
void Segment(Corner a, Corner b, uint8_t colour) {
  if (ClipLine(a.x, a.y, b.x, b.y)) DrawLine(ClippedLine.x1, ClippedLine.y1, ClippedLine.x2, ClippedLine.y2, colour);
}

void ShardsFrame() {
  PointObject& v = *s.shardView;
  PreparePointRotation(v);
  v.moveX = Swing(s.phase, 512);
  v.moveY = Swing(static_cast<int16_t>(s.phase + 90), 256);
  for (uint16_t step = 0; step < FrameSteps; ++step) s.phase = Up(s.phase, 3);

  // Shards above lastShard neither move nor age until they join in.
  for (int i = 0; i <= s.lastShard; ++i) {
    Shard& d = s.shards[i];
    const Corner c1 = Project(d.x1, d.y1, d.z);
    const Corner c2 = Project(d.x2, d.y2, d.z);
    const Corner c3 = Project(d.x3, d.y3, d.z);
    // The corners were projected before this loop, so a shard renewed here first appears in the
    // next frame. From depth 5000 a shard lasts 50 steps.
    for (uint16_t step = 0; step < FrameSteps; ++step) {
      d.z = Lo16(d.z - ShardStep);
      if (d.z < 1) NewShard(d);
    }
    // All three sides of the figure.
    const uint8_t colour = static_cast<uint8_t>(i);
    Segment(c1, c2, colour);
    Segment(c2, c3, colour);
    Segment(c3, c1, colour);
  }

  for (uint16_t step = 0; step < FrameSteps; ++step) {
    v.angleB = Lo16(v.angleB + s.spin);
    // Overshoot snaps to the opposite end of the range and the excess is dropped, unlike in Up and
    // Down.
    if (v.angleB > 360) v.angleB = 0;
    if (v.angleB < 0) v.angleB = 360;
    ++s.steps;
    if (s.steps % 128 == 0) {
      // Every 128 steps the spin reverses and doubles: 0, 1, -2, 4, -8 and so on. When the 16-bit
      // value finally wraps to 0, the next line restarts it at 1.
      s.spin = Lo16(-2 * s.spin);
      if (s.spin == 0) s.spin = 1;
    }
    // Two more shards every fourth step, so all 101 are flying after 200 steps. The limit keeps
    // the index inside the block.
    if (s.steps % 4 == 0 && s.lastShard < LastShard) s.lastShard = Lo16(s.lastShard + 2);
  }
}

void SpiralFrame() {
  PointObject& v = *s.spiralView;
  PreparePointRotation(v);
  for (int i = 0; i < SpiralDrawn; ++i) {
    v.pointX = s.spiral[i].x;
    v.pointY = s.spiral[i].y;
    v.pointZ = s.spiral[i].z;
    ProjectPoint(v);
    const int x = v.screenX, y = v.screenY;
    // The point is written straight into the draw target, so this test is what keeps the write
    // inside the picture.
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) continue;
    // Columns 0 and 256 would take colour 0 and are left alone.
    if (x % 256 == 0) continue;
    // Colours repeat past column 256: column 300 gets colour 44. Points are not sorted by depth; a
    // later entry simply overwrites an earlier one.
    DrawTarget[RowOffset[y] + x] = static_cast<uint8_t>(x % 256);
  }
  for (uint16_t step = 0; step < FrameSteps; ++step) {
    v.angleC = Up(v.angleC, 1);
    v.angleB = Down(v.angleB, 1);
    v.angleA = Up(v.angleA, 2);
  }
}

void SwitchEffect() {
  s.period = static_cast<uint32_t>(RandomBetween(3, 64));
  int16_t next;
  // Draws again until the effect differs from the current one, so every switch is a visible
  // change.
  do next = static_cast<int16_t>(1 + Random(EffectCount));
  while (next == s.effect);
  s.effect = next;
  switch (s.effect) {
    case Donut:
      SetWholePalette(s.colores);
      BuildZoomTables(DonutBorder);
      break;
    case Shards:
      SetWholePalette(s.more);
      BuildZoomTables(ShardBorder);
      break;
    default:
      SetWholePalette(s.prueba);
      BuildZoomTables(SpiralBorder);
      break;
  }
}

void Frame() {
  switch (s.effect) {
    case Donut: DonutFrame(); break;
    case Shards: ShardsFrame(); break;
    default: SpiralFrame(); break;
  }
  // With period 512, count 511 flashes and count 512 switches. The new period is also measured
  // against the running counter, so the first stretch can be shorter: after a switch at 512 to
  // period 10, the next comes at 520.
  const uint32_t m = FrameCounter % s.period;
  if (m == s.period - 1) PaletteWhite();
  // The old effect has already been drawn, so this frame shows its picture in the new palette; the
  // new effect draws from the next frame on.
  if (m == 0) SwitchEffect();
  TestEscape();
  // Drawn after the effect, so the top and bottom rows are colour 0 whatever the effect put there.
  HLine(0, 0, 319, 0);
  HLine(0, 199, 319, 0);
  FrameSteps = ShowFrame();
}

void Finish() {
  FadeToColour(0, 255, Colour{63, 63, 63});
  // The lights are slots of the scene, so they are removed before the scene is freed.
  RemoveLight(s.scene, s.light1);
  RemoveLight(s.scene, s.light2);
  FreeObject(s.donut);
  s.donut = nullptr;
  FreeScene(s.scene);
  Release(s.shardView, 1);
  Release(s.spiralView, 1);
  Release(s.spiral, SpiralEntries);
  Release(s.shards, ShardCount);
}

}  // namespace

void PartSwitchingEffects() {
  SetUp();
  do Frame();
  while (!PartTimeUp());
  Finish();
}
