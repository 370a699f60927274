// Test fixture for the visual parts: runs one row of the part table in this
// process on the headless host, after the demo's real start-up (archive,
// sound system, keyboard, graphics, music, shared sprite bank and ball, timer),
// with either a test archive or the generated TARVE.DAT of the build. The
// run ends when the part returns (or earlier through Escape or a failure);
// the shutdown runs as in the demo, and every block the run left allocated
// is given back afterwards.
//
// What the run reports: how it ended, the frames the part showed with the
// part time and ticks of each, the blocks in use around the part, and copies
// of the frames asked for by number or by part time. A frame callback sees
// every shown frame while the part runs (the shared ball and the other
// globals can be read there), a mesh callback every mesh added to a scene
// while it can still be read. Cues of the music channel can be scripted.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/archive_writer.h"
#include "support/generated_data.h"
#include "engine3d/scene_probe.h"
#include "video/draw_probe.h"
#include "video/palette.h"

// One picture the display showed while the part ran. Every retrace wait
// shows the visible screen, so a part shows pictures between its frames too:
// a picture is numbered with the frame being drawn when it was shown (the
// ShowFrame calls so far + 1), and the last picture of a number is the one
// that frame's ShowFrame showed.
struct FrameView {
  uint32_t present = 0;     // 1 = the first picture shown during the part
  uint32_t frame = 0;       // ShowFrame calls of the part so far + 1
  uint64_t micros = 0;      // part time (host time since the part was called)
  uint32_t ticks = 0;       // PartTicks when it was shown
  const uint8_t* pixels = nullptr;   // the 64000 visible bytes
  const uint8_t* palette = nullptr;  // the 768-byte display palette
};

struct CapturedFrame {
  uint32_t present = 0;
  uint32_t frame = 0;
  uint64_t micros = 0;
  uint32_t ticks = 0;
  std::vector<uint8_t> pixels;  // 64000
  Palette palette;
  uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 320 + x]; }
  // The displayed colour of a pixel.
  Colour colour(int x, int y) const {
    const int i = at(x, y) * 3;
    return Colour{palette[i], palette[i + 1], palette[i + 2]};
  }
};

// A read of the cue channel by the running part.
struct CueRead {
  uint32_t read = 0;     // 0 for the part's first read of the channel
  uint32_t frame = 0;    // ShowFrame frames so far in the part + 1: the frame being drawn
  uint64_t micros = 0;   // part time
};
using CueScript = std::function<int16_t(const CueRead&)>;

// A cue on the given reads only (others -1).
CueScript CuesOnReads(std::vector<std::pair<uint32_t, int16_t>> reads);
// A cue on the given frames being drawn only (others -1).
CueScript CuesOnFrames(std::vector<std::pair<uint32_t, int16_t>> frames);

struct PartRunSettings {
  int row = 0;  // part table row, 0..12
  // The archive's entries; empty: the data folder below.
  std::vector<ArchiveInput> entries;
  // With no entries: the folder holding TARVE.DAT and TARVE.MOD.
  std::string dataDir;
  // A module for the test archive (empty: a short silent one).
  std::vector<uint8_t> music;
  // Scripted cues of the cue channel; empty: the playing module's own.
  CueScript cues;
  // SyncValue when the part starts, as an earlier part may leave it (-1 at
  // program start).
  int16_t syncValue = -1;
  // Escape held from the moment this ShowFrame frame of the part has been shown
  // (0: never), or from this part time in milliseconds (-1: never).
  uint32_t escapeAfterFrame = 0;
  int64_t escapeAtMs = -1;
  std::vector<uint32_t> captureFrames;  // copies of what ShowFrame showed in these frames
  std::vector<uint32_t> captureMs;      // copies of the first pictures shown at or after these part times
  std::function<void(const FrameView&)> onFrame;  // every picture shown during the part
  // Every mesh the part adds to a scene, as it is added: the record's mesh
  // and the tables it names can be read here, not after the part (a MeshTap
  // keeps what tests read of them).
  std::function<void(const MeshAddedRecord&)> onMeshAdded;
  // Every block of sound rendered while the part runs: interleaved stereo
  // 16-bit frames at the host's audio rate, and the part time of the block's
  // first frame (a sound started while a frame is drawn begins in the block
  // that starts at that frame's part time).
  std::function<void(const int16_t* stereo, int frames, uint64_t micros)> onAudio;
  uint32_t memory = 16u * 1024u * 1024u;  // free memory at the start
  int64_t partMemory = -1;                // >= 0: free memory when the part is called
  uint32_t seed = 1;                      // the host's clock seed
};

// What the part asked the renderer and the 2D routines to draw, each with
// the number of the frame being drawn (ShowFrame calls so far + 1). Only the
// part's own calls are kept, not those of the start-up or the shutdown.
struct MeshDrawn {
  uint32_t frame = 0;
  MeshAddedRecord r;  // r.mesh and the material pointers tell objects apart
};
// Where a mesh was put and how it was turned when it was added, compared
// as a whole (a failure prints all six).
struct Placement {
  double x = 0, y = 0, z = 0;
  double roll = 0, pitch = 0, yaw = 0;
  bool operator==(const Placement&) const = default;
};
Placement PlacementOf(const MeshAddedRecord& r);
std::ostream& operator<<(std::ostream& out, const Placement& p);
struct SceneDrawn {
  uint32_t frame = 0;
  SceneDrawnRecord r;
};
struct Drawn2D {
  uint32_t frame = 0;
  Draw2DRecord r;     // r.text is not kept: see text
  std::string text;   // the text of a Text record
};

struct PartRun {
  int status = -1;       // the demo's exit status
  std::string text;      // the one text printed at the end
  bool returned = false; // the part procedure returned by itself
  uint32_t frames = 0;   // ShowFrame frames of the part
  uint32_t presents = 0; // pictures shown during the part (frames and plain waits)
  uint32_t ticks = 0;    // PartTicks when the part returned or the run ended
  uint64_t micros = 0;   // part time at that moment
  uint32_t blocksBefore = 0, blocksAfter = 0;  // memory blocks in use around the part
  uint32_t cueReads = 0; // reads of the cue channel by the part
  std::vector<CapturedFrame> shots;      // the captured frames, by number
  std::vector<CapturedFrame> timeShots;  // the time captures, in time order
  std::vector<MeshDrawn> meshes;         // every mesh added to a scene, in call order (see onMeshAdded)
  std::vector<SceneDrawn> scenes;        // every DrawScene call, in call order
  std::vector<Drawn2D> draws;            // every 2D drawing call, in call order

  // The captured frame with that number, or nullptr.
  const CapturedFrame* Frame(uint32_t n) const;
  // The captured frame for a requested part time, or nullptr.
  const CapturedFrame* AtMs(uint32_t ms) const;
  // The meshes added while that frame was drawn, and the 2D calls of one kind.
  std::vector<MeshDrawn> MeshesOf(uint32_t frame) const;
  std::vector<Drawn2D> DrawsOf(Draw2D call) const;
};

PartRun RunPart(const PartRunSettings& settings);

// The text the demo prints after a failure to load the named file.
std::string FileErrorText(const std::string& name);
// The credit line as printed at the end.
std::string CreditText();

// Entries for test archives, in the layouts their loaders read.
std::vector<uint8_t> PictureBytes(const Palette& palette, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> TextureBytes(const std::vector<uint8_t>& texels, const Palette& palette);
std::vector<uint8_t> LightSetBytes(const std::vector<uint8_t>& table);
// A sprite bank with the built-in slot sizes, every pixel of a slot in the
// colour the function gives for it.
std::vector<uint8_t> SpriteBankBytes(const Palette& palette, const std::function<uint8_t(int slot)>& colour);
// A grey ramp (entry i = i / 4 in every component).
Palette GreyRamp();
// The test archive's start-up entries (TARVE.SPR, BOLA.3DN) plus the given ones.
std::vector<ArchiveInput> WithStartupEntries(std::vector<ArchiveInput> entries);
// The entries without the one of that name.
std::vector<ArchiveInput> Without(std::vector<ArchiveInput> entries, const std::string& name);
// The entries with that one's data replaced (or added).
std::vector<ArchiveInput> Replaced(std::vector<ArchiveInput> entries, const std::string& name, std::vector<uint8_t> data);

// Writes a frame to <folder>/images/<name>.png for looking at it.
void SaveCapturedFrame(const std::string& folder, const std::string& name, const CapturedFrame& f);

// Frames' own pictures among the pictures a run showed (each with `frame`,
// the number of the frame being drawn, and `ownPicture`): the last picture
// of each number up to the frames the part ran; the ones before it are
// retrace waits inside the frame. Marks them and answers where they are,
// frame 1 first.
template <class Shown>
std::vector<std::size_t> MarkOwnPictures(std::vector<Shown>& shown, uint32_t frames) {
  std::vector<std::size_t> own;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const uint32_t n = shown[i].frame;
    shown[i].ownPicture = n <= frames && (i + 1 == shown.size() || shown[i + 1].frame != n);
    if (shown[i].ownPicture) own.push_back(i);
  }
  return own;
}

// A light set that shows every colour as itself at every level.
std::vector<uint8_t> KeepTexelTable();

// Runs the part once without each of the named entries: every run must end
// the demo at once, before a frame, with "Error in file " and that name.
void ExpectEachMissingFileEndsTheDemo(int16_t row, const std::vector<ArchiveInput>& entries,
                                      const std::vector<std::string>& names);

// Settings that run the part of that row on the generated data; dataDir is
// empty when the data is not there, which a test asserts against with
// NoGeneratedData as its message.
inline PartRunSettings OnGeneratedData(int16_t row) {
  PartRunSettings s;
  s.row = row;
  s.dataDir = GeneratedDataDir();
  return s;
}
inline constexpr const char* NoGeneratedData = "no generated TARVE.DAT and TARVE.MOD in the build folder";
