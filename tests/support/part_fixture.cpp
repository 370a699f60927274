/*
 * Runs one part inside a whole demo run and records what it does. RunPart puts PartUnderTest in
 * the part's table row and starts the demo on PartHost, which passes calls on to a headless host.
 * While the part runs, the host, the scene and 2D probes and the cue source write what they see
 * into the caller's result through the one global `active`, so runs cannot overlap or nest.
 * Afterwards RunPart puts the table and the settings back and frees the blocks left over. The
 * remaining functions build cue scripts and file contents for such runs.
 */
#include "support/part_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "control/cue_source.h"
#include "control/demo.h"
#include "control/setup_menu.h"
#include "control/shared_objects.h"
#include "control/sound.h"
#include "control/timer.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "parts/show_parts.h"
#include "platform/headless/headless_host.h"
#include "platform/report.h"
#include "support/archive_fixture.h"
#include "support/demo_fixture.h"
#include "support/graphics_fixture.h"
#include "support/module_fixture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

// The run in progress (one at a time).
struct ActiveRun {
  // Settings and result belong to RunPart's caller and frame, so both pointers hold only until
  // RunPart resets `active`.
  const PartRunSettings* settings = nullptr;
  PartRun* result = nullptr;
  void (*procedure)() = nullptr;  // the part under test
  // Gates the recording: pictures, meshes, draws and cue reads of the start-up are ignored while
  // this is false.
  bool inPart = false;
  uint64_t partStart = 0;         // host micros when the part was called
  uint32_t lastFrameCounter = 0;  // FrameCounter at the last picture shown
  std::map<uint32_t, CapturedFrame> byFrame;
  std::vector<CapturedFrame> byTime;
  // Makes each requested time take one picture only, the first at or after it.
  std::vector<bool> timeTaken;    // per captureMs entry
};
ActiveRun active;

// ShowFrame calls of the running part so far (the run report counts them).
uint32_t FramesDone() {
  // The last record is that of the running part. Callers add 1 to get the number of the frame
  // being drawn, as it is not counted until it is done.
  const std::vector<PartRecord>& parts = ReportedParts();
  return parts.empty() ? 0 : parts.back().frames;
}

// The sound system's audio callback, tapped for onAudio.
AudioCallback soundSource = nullptr;
uint64_t soundOpenedAt = 0;  // host micros
uint64_t soundFrames = 0;    // frames rendered since

void SoundTap(int16_t* stereo, int frames) {
  soundSource(stereo, frames);
  // The time of a block comes from the frames rendered before it, not from the clock: after
  // AudioRate frames it is one second past the opening. A block that starts before the part is not
  // reported, even if it reaches into it.
  const uint64_t start = soundOpenedAt + soundFrames * 1000000u / AudioRate;
  soundFrames += static_cast<uint64_t>(frames);
  if (active.inPart && active.settings->onAudio && start >= active.partStart)
    active.settings->onAudio(stereo, frames, start - active.partStart);
}

// Wraps the headless host: counts and captures the part's frames and holds
// Escape when the settings say.
class PartHost final : public Host {
 public:
  explicit PartHost(HeadlessSettings s) : inner_(std::move(s)) {}

  bool OpenDisplay() override { return inner_.OpenDisplay(); }
  void CloseDisplay() override { inner_.CloseDisplay(); }
  void WaitRefresh() override {
    inner_.WaitRefresh();
    // Checked after waits, event pumping and sleeps as well as after pictures, so a part that
    // shows nothing for a while still gets its Escape on time.
    EscapeByTime();
  }
  bool RefreshSincePresent() override { return inner_.RefreshSincePresent(); }
  void Present(const uint8_t* pixels, const uint8_t* palette) override {
    inner_.Present(pixels, palette);
    if (active.inPart) OnPartFrame(pixels, palette);
  }
  KeyCallback SetKeyHandler(KeyCallback handler) override {
    KeyCallback previous = keys_;
    // The handler stays here and is not given to the inner host; HoldEscape calls it directly.
    keys_ = handler;
    return previous;
  }
  void PumpEvents() override {
    inner_.PumpEvents();
    EscapeByTime();
  }
  uint64_t ClockMicros() override { return inner_.ClockMicros(); }
  void SleepMs(uint32_t ms) override {
    inner_.SleepMs(ms);
    EscapeByTime();
  }
  uint32_t ClockSeed() override { return inner_.ClockSeed(); }
  bool OpenAudio(AudioCallback callback) override {
    soundSource = callback;
    soundOpenedAt = inner_.ClockMicros();
    soundFrames = 0;
    // The tap calls soundSource unchecked, so a null callback is passed on as null instead of
    // being wrapped.
    return inner_.OpenAudio(callback ? SoundTap : nullptr);
  }
  void CloseAudio() override { inner_.CloseAudio(); }
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback tick) override { inner_.StartTicks(tick); }
  void StopTicks() override { inner_.StopTicks(); }
  void WriteText(const std::string& text) override { inner_.WriteText(text); }

  const std::string& Text() const { return inner_.Text(); }

 private:
  HeadlessHost inner_;
  KeyCallback keys_ = nullptr;
  bool escapeHeld_ = false;

  uint64_t PartMicros() { return inner_.ClockMicros() - active.partStart; }

  // Presses the key at most once per host and never releases it. With no handler set the flag
  // stays clear, so a later check tries again.
  void HoldEscape() {
    if (escapeHeld_ || keys_ == nullptr) return;
    escapeHeld_ = true;
    keys_(KeyEscape);
  }

  void EscapeByTime() {
    const PartRunSettings& s = *active.settings;
    // A negative escapeAtMs turns this off; the sign is tested before the cast, which would make
    // it a huge time.
    if (active.inPart && s.escapeAtMs >= 0 && PartMicros() >= static_cast<uint64_t>(s.escapeAtMs) * 1000u)
      HoldEscape();
  }

  void OnPartFrame(const uint8_t* pixels, const uint8_t* palette) {
    const PartRunSettings& s = *active.settings;
    PartRun& r = *active.result;
    const uint32_t done = FramesDone();
    FrameView v;
    // Counts every picture, while the frame number below can repeat when a part presents more than
    // once within a frame.
    v.present = ++r.presents;
    v.frame = done + 1;
    v.micros = PartMicros();
    v.ticks = PartTicks.load();
    v.pixels = pixels;
    v.palette = palette;
    // ShowFrame adds 1 to FrameCounter just before it shows its picture.
    const bool byShowFrame = FrameCounter != active.lastFrameCounter;
    // Updated at every picture, so a further one without a new ShowFrame call compares equal and
    // is not taken for ShowFrame's.
    active.lastFrameCounter = FrameCounter;

    if (std::find(s.captureFrames.begin(), s.captureFrames.end(), v.frame) != s.captureFrames.end())
      Keep(active.byFrame[v.frame], v);
    // One picture can serve several times: with 100 and 110 requested, a picture at 120 ms fills
    // both, each with its own copy.
    for (std::size_t i = 0; i < s.captureMs.size(); ++i) {
      if (!active.timeTaken[i] && v.micros >= uint64_t{s.captureMs[i]} * 1000u) {
        active.timeTaken[i] = true;
        active.byTime.emplace_back();
        Keep(active.byTime.back(), v);
      }
    }
    if (s.onFrame) s.onFrame(v);
    // With escapeAfterFrame 3, ShowFrame's own picture of frame 3 triggers it while two frames are
    // counted as done. A picture presented in another way triggers it only once three are done.
    if (s.escapeAfterFrame != 0 && (done >= s.escapeAfterFrame || (byShowFrame && v.frame >= s.escapeAfterFrame)))
      HoldEscape();
    EscapeByTime();
  }

  // Copies pixels and palette, since the view's pointers are only borrowed for the call. Another
  // picture of the same frame number overwrites the earlier copy, so the last one stays.
  static void Keep(CapturedFrame& f, const FrameView& v) {
    f.present = v.present;
    f.frame = v.frame;
    f.micros = v.micros;
    f.ticks = v.ticks;
    f.pixels.assign(v.pixels, v.pixels + VisibleBytes());
    std::memcpy(f.palette.bytes, v.palette, sizeof f.palette.bytes);
  }

  static constexpr std::size_t VisibleBytes() { return 64000; }
};

void OnMeshAdded(const MeshAddedRecord& r) {
  if (!active.inPart) return;
  active.result->meshes.push_back(MeshDrawn{FramesDone() + 1, r});
  if (active.settings->onMeshAdded) active.settings->onMeshAdded(r);
}

void OnSceneDrawn(const SceneDrawnRecord& r) {
  if (!active.inPart) return;
  active.result->scenes.push_back(SceneDrawn{FramesDone() + 1, r});
}

void OnDraw2D(const Draw2DRecord& r) {
  if (!active.inPart) return;
  Drawn2D d{FramesDone() + 1, r, std::string(r.text)};
  // The text now lives in the string beside the record; emptying the field keeps the stored record
  // from pointing into the caller's memory.
  d.r.text = {};
  active.result->draws.push_back(std::move(d));
}

// Reads of other channels, or outside the part, get -1 and do not advance the read count that
// scripts go by.
int16_t ScriptedCue(int channel) {
  if (!active.inPart || channel != SyncChannel) return -1;
  PartRun& r = *active.result;
  CueRead q;
  q.read = r.cueReads++;
  q.frame = FramesDone() + 1;
  q.micros = TheHost().ClockMicros() - active.partStart;
  return active.settings->cues(q);
}

// Stands in the part table row: the part, then the end of the run.
void PartUnderTest() {
  PartRun& r = *active.result;
  SyncValue = active.settings->syncValue;
  // A negative value keeps the budget the run started with. The part's own budget is set only
  // here, so the start-up does not have to fit in it.
  if (active.settings->partMemory >= 0) SetMemoryBudget(static_cast<uint32_t>(active.settings->partMemory));
  r.blocksBefore = BlocksInUse();
  active.partStart = TheHost().ClockMicros();
  active.lastFrameCounter = FrameCounter;
  // Set last, once the start time and frame counter are in place, because the callbacks begin to
  // use them at once.
  active.inPart = true;
  // If the part leaves by an exception, nothing below runs: returned is not set, and RunPart fills
  // in the counters itself.
  active.procedure();
  active.inPart = false;
  r.frames = FramesDone();
  r.returned = true;
  r.blocksAfter = BlocksInUse();
  r.ticks = PartTicks.load();
  r.micros = TheHost().ClockMicros() - active.partStart;
  // Ends the demo here, so no later row of the table is run.
  throw DemoEnd{EndKind::Normal, 0, {}};
}

}  // namespace

CueScript CuesOnReads(std::vector<std::pair<uint32_t, int16_t>> reads) {
  // The first pair with a matching number wins, and -1 stands for no cue.
  return [reads = std::move(reads)](const CueRead& q) -> int16_t {
    for (const auto& [n, v] : reads)
      if (n == q.read) return v;
    return -1;
  };
}

CueScript CuesOnFrames(std::vector<std::pair<uint32_t, int16_t>> frames) {
  // Unlike a script by reads, this gives the value to every read made during the frame, not to one
  // read.
  return [frames = std::move(frames)](const CueRead& q) -> int16_t {
    for (const auto& [n, v] : frames)
      if (n == q.frame) return v;
    return -1;
  };
}

Placement PlacementOf(const MeshAddedRecord& r) { return {r.posX, r.posY, r.posZ, r.roll, r.pitch, r.yaw}; }

std::ostream& operator<<(std::ostream& out, const Placement& p) {
  // 17 significant digits tell any two different doubles apart; the stream's old precision is put
  // back afterwards.
  const std::streamsize was = out.precision(17);
  out << "at (" << p.x << ", " << p.y << ", " << p.z << ") roll " << p.roll << " pitch " << p.pitch << " yaw " << p.yaw;
  out.precision(was);
  return out;
}

// The pointer leads into this run's own shots, so it must not outlive the PartRun. Null means that
// the frame was not captured or not completed.
const CapturedFrame* PartRun::Frame(uint32_t n) const {
  for (const CapturedFrame& f : shots)
    if (f.frame == n) return &f;
  return nullptr;
}

const CapturedFrame* PartRun::AtMs(uint32_t ms) const {
  // The shots are in the order taken, so this finds the earliest one at or past ms: with captures
  // at 100 and 500 ms, asking for 300 returns the second.
  for (const CapturedFrame& f : timeShots)
    if (f.micros >= uint64_t{ms} * 1000u) return &f;
  return nullptr;
}

std::vector<MeshDrawn> PartRun::MeshesOf(uint32_t frame) const {
  std::vector<MeshDrawn> out;
  for (const MeshDrawn& m : meshes)
    if (m.frame == frame) out.push_back(m);
  return out;
}

std::vector<Drawn2D> PartRun::DrawsOf(Draw2D call) const {
  std::vector<Drawn2D> out;
  for (const Drawn2D& d : draws)
    if (d.r.call == call) out.push_back(d);
  return out;
}

PartRun RunPart(const PartRunSettings& settings) {
  PartRun result;
  // Removed when RunPart returns, so it has to outlive the demo run that reads from it.
  TempDir folder;
  std::string dataDir = settings.dataDir;
  // Without entries the run reads settings.dataDir, and settings.music is not used.
  if (!settings.entries.empty()) {
    const std::filesystem::path dir = folder.path();
    WriteFile((dir / "TARVE.DAT").string(), BuildArchive(settings.entries));
    WriteFile((dir / "TARVE.MOD").string(), settings.music.empty() ? FixtureMusic() : settings.music);
    dataDir = folder.path();
  }

  InstallShowParts();
  // Copied after the show parts are installed, so the restore at the end leaves them in place with
  // their own procedures.
  PartEntry savedTable[PartCount];
  std::copy(PartTable, PartTable + PartCount, savedTable);
  const int16_t savedFirst = FirstPartRow;
  const SoundSetup savedSound = SoundPreselection();

  active = ActiveRun{};
  active.settings = &settings;
  active.result = &result;
  // Taken from the copy, because the live row is about to be given PartUnderTest.
  active.procedure = savedTable[settings.row].procedure;
  active.timeTaken.assign(settings.captureMs.size(), false);
  PartTable[settings.row].procedure = PartUnderTest;
  FirstPartRow = static_cast<int16_t>(settings.row);
  PreselectSound(SoundSetup::Device);
  // ScriptedCue calls the script without a check, so it is installed only when there is one.
  SetCueSource(settings.cues ? ScriptedCue : nullptr);
  SetMemoryBudget(settings.memory);

  // Marks the point from which blocks count as this run's; those requested earlier survive the
  // release below.
  const uint64_t mark = BlockRequests();
  HeadlessSettings hs;
  hs.captureText = true;
  hs.seed = settings.seed;
  PartHost host(hs);
  SetHost(&host);
  SetDataDirectory(dataDir);
  ActiveSceneProbe.meshAdded = OnMeshAdded;
  ActiveSceneProbe.sceneDrawn = OnSceneDrawn;
  ActiveDraw2DProbe = OnDraw2D;
  result.status = RunDemo();
  // The probes write through `active` into this run's result, so they are taken off as soon as the
  // demo has ended.
  ActiveSceneProbe = SceneProbe{};
  ActiveDraw2DProbe = nullptr;
  // The part did not reach its normal end, so its counters are read now, after the shutdown, and
  // the time includes what the shutdown took.
  if (!result.returned) {
    result.frames = FramesDone();
    result.ticks = PartTicks.load();
    result.micros = host.ClockMicros() - active.partStart;
  }
  // A number's last picture is its frame's only when that frame was shown.
  for (auto& [n, f] : active.byFrame)
    if (n <= result.frames) result.shots.push_back(std::move(f));
  result.timeShots = std::move(active.byTime);
  result.text = host.Text();
  // The host is a local object and must not stay registered after this function.
  SetHost(nullptr);
  SetDataDirectory(".");
  // The run is over: what it left allocated (the shared objects, and all a
  // part held when Escape or a failure ended it) goes back, as at the end of
  // the program.
  ReleaseBlocksSince(mark);
  // These pointers led into blocks just released; clearing them keeps the next run from using
  // freed memory.
  for (SpriteSlot& slot : SharedSprites.slot) slot.pixels = nullptr;
  BallObject = nullptr;

  SetCueSource(nullptr);
  PreselectSound(savedSound);
  FirstPartRow = savedFirst;
  std::copy(savedTable, savedTable + PartCount, PartTable);
  active = ActiveRun{};
  return result;
}

std::string FileErrorText(const std::string& name) { return "Error in file " + name + "\n"; }

std::string CreditText() { return std::string(CreditLine) + "\n"; }

// Tag, palette and pixels make 3 + 768 + 64000 = 64771 bytes; short pixel data is filled up with
// zeros and longer data cut.
std::vector<uint8_t> PictureBytes(const Palette& palette, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out = Bytes("IMG");
  out.insert(out.end(), palette.bytes, palette.bytes + 768);
  out.insert(out.end(), pixels.begin(), pixels.end());
  out.resize(3 + 768 + 64000, 0);
  return out;
}

std::vector<uint8_t> TextureBytes(const std::vector<uint8_t>& texels, const Palette& palette) {
  std::vector<uint8_t> out = Bytes("TEX");
  out.insert(out.end(), texels.begin(), texels.end());
  // Padding comes before the palette is added, which puts the palette at offset 65539 however few
  // texels are given.
  out.resize(3 + 65536, 0);
  out.insert(out.end(), palette.bytes, palette.bytes + 768);
  return out;
}

std::vector<uint8_t> LightSetBytes(const std::vector<uint8_t>& table) {
  std::vector<uint8_t> out = Bytes("LIGHT");
  out.insert(out.end(), table.begin(), table.end());
  // The table takes 65535 bytes, so the last byte of a full 256 * 256 table is dropped.
  out.resize(5 + 65535, 0);
  return out;
}

std::vector<uint8_t> SpriteBankBytes(const Palette& palette, const std::function<uint8_t(int slot)>& colour) {
  std::vector<uint8_t> out = Bytes("SPR");
  out.insert(out.end(), palette.bytes, palette.bytes + 768);
  // Slots are numbered from 1 and stored without gaps, so entry 0 of the size table is not used.
  for (int slot = 1; slot <= 32; ++slot)
    out.insert(out.end(), std::size_t{BuiltInSpriteSizes[slot].width} * BuiltInSpriteSizes[slot].height, colour(slot));
  return out;
}

Palette GreyRamp() {
  Palette p;
  // The three bytes of a colour share one value: the last, 767, gives 255 / 4 = 63.
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(i / 3 / 4);
  return p;
}

// Start-up entries come first. Names are not compared, so an entry given again is added, not
// replaced; use Replaced for that.
std::vector<ArchiveInput> WithStartupEntries(std::vector<ArchiveInput> entries) {
  std::vector<ArchiveInput> all = StartupEntries();
  for (ArchiveInput& e : entries) all.push_back(std::move(e));
  return all;
}

// Drops all entries of that name and keeps the order of the rest; an unknown name changes nothing.
std::vector<ArchiveInput> Without(std::vector<ArchiveInput> entries, const std::string& name) {
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const ArchiveInput& e) { return e.name == name; }),
                entries.end());
  return entries;
}

// The new entry goes to the end of the list, and is added even if there was none of that name.
std::vector<ArchiveInput> Replaced(std::vector<ArchiveInput> entries, const std::string& name, std::vector<uint8_t> data) {
  entries = Without(std::move(entries), name);
  entries.push_back({name, std::move(data)});
  return entries;
}

void SaveCapturedFrame(const std::string& folder, const std::string& name, const CapturedFrame& f) {
  SaveFrameIn(folder, name, f.pixels.data(), f.palette.bytes);
}

// Makes one full run per name, with only that entry left out. The part must fail before it
// completes a frame, and the error line must be the whole text output. Each name must be in
// entries, or nothing is missing from its run.
void ExpectEachMissingFileEndsTheDemo(int16_t row, const std::vector<ArchiveInput>& entries,
                                      const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    PartRunSettings s;
    s.row = row;
    s.entries = Without(entries, name);
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.frames, 0u);
    EXPECT_EQ(run.text, FileErrorText(name));
  }
}

std::vector<uint8_t> KeepTexelTable() {
  std::vector<uint8_t> t(65536);
  // The value is the high byte of the index, whatever the low byte: entries 0x0500 to 0x05FF all
  // hold 5.
  for (int c = 0; c < 256; ++c) std::fill(t.begin() + c * 256, t.begin() + c * 256 + 256, static_cast<uint8_t>(c));
  return t;
}
