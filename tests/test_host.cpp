// The platform layer: the headless host's virtual clock with its ticks,
// audio frames and key, frame capture into PNG files, the command line, the
// run report and the PC scan codes of the window host.
#include <gtest/gtest.h>
#include <png.h>

#include <SDL_scancode.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/options.h"
#include "platform/outputs/png_writer.h"
#include "platform/progress_line.h"
#include "platform/report.h"
#include "platform/window/scan_codes.h"
#include "platform/window/window_host.h"
#include "support/archive_fixture.h"

namespace {

// Drives the platform layer without a display or sound device and checks what it leaves behind:
// counted callbacks, PNG files, parsed options and text. The clock tests move a HeadlessHost by
// hand and compare the totals kept in these file-level counters with the time elapsed. The capture
// tests read the written images back through ReadRgb. The rest feed tables of cases to the option
// parser, the progress line, the JSON report and the key mapping.
uint64_t audioFrames = 0;
int largestCall = 0;
void CountFrames(int16_t* stereo, int frames) {
  audioFrames += static_cast<uint64_t>(frames);
  largestCall = std::max(largestCall, frames);
  // A frame is two 16-bit samples, left and right, hence the factor of 2. The whole buffer is
  // filled with silence so the host never gets undefined samples back.
  std::memset(stereo, 0, sizeof(int16_t) * 2 * static_cast<std::size_t>(frames));
}
uint64_t ticks = 0;
void CountTick() { ++ticks; }

// Mixes four ways of moving the clock, then checks the running totals after every step, so an
// error that builds up over many small moves is caught at the step where it first shows.
TEST(HeadlessClock, WaitsMoveTheClockExactlyAndFeedTicksAndAudio) {
  HeadlessHost host;
  // The counters outlive a test, so they are cleared before the callbacks are registered; the
  // totals below are compared with the clock of this new host alone.
  audioFrames = 0;
  ticks = 0;
  ASSERT_TRUE(host.OpenAudio(CountFrames));
  host.StartTicks(CountTick);
  for (int i = 0; i < 500; ++i) {
    const uint64_t before = host.Now();
    switch (i % 4) {
      case 0:
        host.WaitRefresh();
        // The next multiple of 1/70 s, strictly after now.
        ASSERT_EQ(host.Now() % HeadlessHost::UnitsPerRefresh, 0u);
        // A wait that starts exactly on a refresh boundary must go on to the next one, a full
        // period later, and not return at once.
        ASSERT_GT(host.Now(), before);
        ASSERT_LE(host.Now() - before, HeadlessHost::UnitsPerRefresh);
        break;
      // Sleeps run from 0 to 22 ms: step 69 sleeps for 0 ms, and the longer ones cross several
      // tick boundaries in one call.
      case 1: host.SleepMs(static_cast<uint32_t>(i % 23)); break;
      case 2: host.Advance(3); break;  // less than one audio frame
      default: host.SleepMs(1); break;
    }
    // Seconds s on the clock have produced exactly floor(s * 44100) frames
    // and one tick per 10 ms boundary crossed.
    const double seconds = static_cast<double>(host.Now()) / HeadlessHost::UnitsPerSecond;
    // The small addend makes up for rounding in the double: 10 ms is exactly 441 frames, but a
    // product a hair below that would floor to 440.
    ASSERT_EQ(audioFrames, static_cast<uint64_t>(std::floor(seconds * AudioRate + 1e-9))) << "step " << i;
    ASSERT_EQ(ticks, static_cast<uint64_t>(std::floor(seconds * TickRate + 1e-9))) << "step " << i;
  }
  // At 44100 frames and 100 ticks a second, one call may ask for 441 frames at most, even when a
  // single sleep spans several ticks.
  EXPECT_LE(largestCall, AudioRate / TickRate);  // audio comes in pieces between ticks
  EXPECT_EQ(host.ClockMicros(), host.Now() * 1000000 / HeadlessHost::UnitsPerSecond);
  host.CloseAudio();
  host.StopTicks();
  const uint64_t frames = audioFrames, t = ticks;
  // With the callbacks still attached, 100 ms would add 4410 frames and 10 ticks, so unchanged
  // counters prove that both have stopped.
  host.SleepMs(100);
  EXPECT_EQ(audioFrames, frames);
  EXPECT_EQ(ticks, t);
}

TEST(HeadlessClock, ARefreshCountsOnlyWhenOneHasBegunSincePresenting) {
  HeadlessHost host;
  uint8_t pixels[64000] = {};
  uint8_t palette[768] = {};
  EXPECT_TRUE(host.RefreshSincePresent());  // nothing shown yet
  host.Present(pixels, palette);
  EXPECT_FALSE(host.RefreshSincePresent());
  host.SleepMs(14);  // 1/70 s is 14.28 ms
  EXPECT_FALSE(host.RefreshSincePresent());
  host.SleepMs(1);
  EXPECT_TRUE(host.RefreshSincePresent());
}

// Reads a PNG back as RGB.
std::vector<uint8_t> ReadRgb(const std::string& path, int& w, int& h) {
  // libpng's simplified reader needs a zeroed structure with its version set before the first
  // call. On failure the result is empty and w and h are left as they were, so callers check the
  // result first.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format is chosen after the header is read and before the buffer is sized, because
  // PNG_IMAGE_SIZE depends on it. Asking for RGB makes libpng resolve the palette.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return rgb;
}

TEST(PngWriter, IndexedFramesReadBackThroughTheSixBitPalette) {
  TempDir dir;
  std::vector<uint8_t> pixels(64000), palette(768);
  // 251 does not divide the row length of 320, so neighbouring rows differ and a wrong row offset
  // would show.
  for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>(i % 251);
  // Every fifth palette byte has bit 6 set on top of its six-bit value, to prove that the writer
  // ignores the high bits.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64 | (i % 5 == 0 ? 0x40 : 0));
  const std::string path = dir.path() + "/f.png";
  ASSERT_TRUE(WriteIndexedPng(path, pixels.data(), 320, 200, palette.data()));
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = ReadRgb(path, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  for (int i = 0; i < 64000; i += 37) {
    for (int k = 0; k < 3; ++k) {
      const int c = palette[3 * pixels[i] + k] & 63;  // the display uses six bits
      // Six bits are stretched to eight with rounding: 1 becomes 4, 32 becomes 130 and 63 becomes
      // 255.
      ASSERT_EQ(rgb[3 * i + k], static_cast<uint8_t>(std::lround(c * 255.0 / 63.0))) << "pixel " << i;
    }
  }
  // A missing folder is reported as a failure, and the writer does not create it.
  EXPECT_FALSE(WriteIndexedPng(dir.path() + "/missing/dir/f.png", pixels.data(), 320, 200, palette.data()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

TEST(FrameCaptureTest, ShotsTakeTheFirstFrameAtOrAfterTheirTimeAndRecordTakesEvery) {
  TempDir out, rec;
  HeadlessSettings s;
  // The times are out of order on purpose. Frames come every 1/70 s, at 0, 14, 28 ms and so on, so
  // 15 and 16 both fall to frame 2, while 100 is met exactly by frame 7.
  s.capture.shotsMs = {100, 0, 15, 16, 5000};
  s.capture.outDir = out.path();
  s.capture.recordDir = rec.path();
  uint8_t pixels[64000];
  uint8_t palette[768];
  // Colours 0 to 63 are greys of their own number. The ten frames use colours 0 to 45, so one
  // pixel read back tells which frame was saved.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3 % 64);
  std::vector<uint64_t> shownAtMs;
  {
    // The recorded frames are written on worker threads: they are all on
    // disk once the host has ended.
    HeadlessHost host(s);
    for (int frame = 0; frame < 10; ++frame) {
      std::memset(pixels, frame * 5, sizeof pixels);  // colour = frame * 5
      host.Present(pixels, palette);
      // Read before WaitRefresh moves the clock, so this is the time at which the frame was
      // presented.
      shownAtMs.push_back(host.ClockMicros() / 1000);
      host.WaitRefresh();
    }
  }
  for (uint32_t ms : {0u, 15u, 16u, 100u}) {
    SCOPED_TRACE(ms);
    // The search below ends inside the list because the last of the ten frames is shown at 128 ms,
    // later than the largest time looked up here.
    std::size_t expected = 0;
    while (shownAtMs[expected] < ms) ++expected;  // first frame shown at or after ms
    int w, h;
    const auto rgb = ReadRgb(out.path() + "/shot-" + std::to_string(ms) + ".png", w, h);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0], Expand6(palette[3 * expected * 5]));  // colour expected * 5
  }
  EXPECT_FALSE(std::filesystem::exists(out.path() + "/shot-5000.png"));  // the run ended before
  for (int frame = 0; frame < 10; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    int w, h;
    const auto rgb = ReadRgb(rec.path() + name, w, h);
    ASSERT_FALSE(rgb.empty()) << name;
    EXPECT_EQ(rgb[0], Expand6(palette[3 * frame * 5])) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(rec.path() + "/frame-000010.png"));
}

TEST(CommandLine, OptionsParseOrAreRefused) {
  // Parts run from 1 to 13, and a seed one past the 32-bit maximum is refused instead of wrapping
  // to 0. A following word that starts with two dashes counts as a missing value, yet the form
  // with an equals sign accepts it, as in --out=--odd-folder.
  struct Case {
    std::vector<const char*> args;
    const char* error;  // nullptr: accepted; else a part of the one-line reason
  } cases[] = {
      {{}, nullptr},
      {{"--headless", "--data", "d", "--part", "13"}, nullptr},
      {{"--part=1"}, nullptr},
      {{"--shots", "0,1500,20000", "--out", "o"}, nullptr},
      {{"--out=--odd-folder"}, nullptr},
      {{"--record", "r", "--escape-at", "250", "--report", "x.json"}, nullptr},
      {{"--sound", "none", "--seed", "4294967295", "--memory", "2048000"}, nullptr},
      {{"--scale", "3", "--fullscreen", "--vsync", "off"}, nullptr},
      {{"--report", "x.json", "--digest"}, nullptr},
      {{"--help"}, nullptr},
      {{"--digest=1"}, "--digest takes no value"},
      {{"--part", "0"}, "bad value for --part: '0'"},
      {{"--part", "14"}, "bad value for --part"},
      {{"--part", "2x"}, "bad value for --part"},
      {{"--part"}, "--part needs a value"},
      {{"--part", "--headless"}, "--part needs a value"},
      {{"--out", "--headless"}, "--out needs a value"},
      {{"--vsync", "maybe"}, "bad value for --vsync"},
      {{"--shots", "10,,20"}, "bad value for --shots"},
      {{"--shots", "-5"}, "bad value for --shots"},
      {{"--sound", "loud"}, "bad value for --sound"},
      {{"--seed", "4294967296"}, "bad value for --seed"},
      {{"--escape-at", ""}, "bad value for --escape-at"},
      {{"--data", ""}, "bad value for --data"},
      {{"--headless=yes"}, "takes no value"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"stray"}, "unknown option 'stray'"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"tarve"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    // New for each case, so nothing set by an earlier command line can carry over.
    Options o;
    std::string error;
    EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.error == nullptr);
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      // The reason has to stay on one line, whatever the argument was.
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
  Options o;
  std::string error;
  const char* argv[] = {"tarve", "--headless", "--part", "7", "--shots", "30,10", "--escape-at", "99",
                        "--sound", "default", "--seed", "9", "--memory", "123", "--digest"};
  // The count is the 15 entries of argv, which has no null entry at its end, so the parser has to
  // stop by the count. It must be changed along with the list.
  ASSERT_TRUE(ParseOptions(15, argv, o, error));
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.digest);
  EXPECT_EQ(o.part, 7);
  // The times keep the order in which they were given; they are not sorted.
  EXPECT_EQ(o.shotsMs, (std::vector<uint32_t>{30, 10}));
  EXPECT_EQ(o.escapeAtMs, 99);
  EXPECT_EQ(o.sound, SoundPreset::Default);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_TRUE(o.memoryGiven);
  EXPECT_EQ(o.memory, 123u);
}

// Options that this run would ignore are named, one line each; the same
// options where they do something give no warning.
TEST(CommandLine, OptionsThatDoNothingAreNamed) {
  // Warnings follow a fixed order, not that of the command line: --digest is named before
  // --fullscreen although it was given after it.
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> warned;  // a part of each warning, in order
  } cases[] = {
      {{"--digest"}, {"--digest does nothing without --report"}},
      {{"--digest", "--report", "r.json"}, {}},
      {{"--headless", "--scale", "2"}, {"--scale does nothing with --headless"}},
      {{"--headless", "--fullscreen", "--digest"},
       {"--digest does nothing", "--fullscreen does nothing with --headless"}},
      {{"--scale", "2", "--fullscreen"}, {}},
      {{"--headless", "--report", "r.json"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"tarve"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
    const std::vector<std::string> got = OptionWarnings(o);
    // Stops the case on a different count, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(got.size(), c.warned.size()) << testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i].find(c.warned[i]), std::string::npos) << got[i];
  }
}

// The progress line: the rest estimated at the pace so far, and never wider
// than the terminal (a wrapped line would not be written over).
TEST(ProgressLine, EstimatesTheRestAndFitsTheTerminal) {
  // The time left is wall * (1 - done) / done: 30 s at 25% gives 90 s, shown as 1 min 30 s. With
  // nothing done there is no pace to divide by, so the text says it is still estimating.
  // Percentages are cut, not rounded (0.999 shows 99%), and 21 columns leave room for 20
  // characters.
  struct Case {
    Progress p;
    double wall;
    int columns;
    const char* text;
  } cases[] = {
      {{1, 0, 0.0}, 0.0, 80, "part 1 of 13, show 0.0 s, 0% done, estimating the time left"},
      {{6, 52300, 0.25}, 30.0, 80, "part 6 of 13, show 52.3 s, 25% done, about 1 min 30 s left"},
      {{13, 159700, 0.999}, 120.0, 80, "part 13 of 13, show 159.7 s, 99% done, about 0 s left"},
      {{9, 90000, 0.5}, 20.0, 80, "part 9 of 13, show 90.0 s, 50% done, about 20 s left"},
      {{9, 90000, 0.5}, 20.0, 21, "part 9 of 13, show 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.p, c.wall, c.columns), c.text);
}

TEST(RunReportJson, HoldsEveryKeyWithEscapedText) {
  RunReport r;
  // Holds a quote, a carriage return, a newline and a backslash, each of which must be escaped
  // inside a JSON string.
  r.exitText = "TARVE by \"M\"\r\n\\";
  r.exitStatus = 1;
  r.virtualMs = 1234;
  PartRecord p;
  p.row = 4;
  p.startMs = 10;
  p.endMs = 20;
  p.ticks = 300;
  p.frames = 7;
  // Together with the 7 samples below this gives the mean of 100 that the report prints; the total
  // itself is not among the expected keys.
  p.frameUsTotal = 700;
  p.frameSamples = 7;
  p.worstFrameUs = 250;
  r.parts = {p, p};
  r.blocksInUse = 2;
  r.bytesInUse = 65;
  r.peakBytes = 99;
  const std::string json = ReportJson(r);
  // The part is matched as one string, so the order and spacing of its keys are fixed as well.
  // Fields not set above are expected as 0.
  for (const char* key : {"\"exit_text\": \"TARVE by \\\"M\\\"\\r\\n\\\\\"", "\"exit_status\": 1",
                          "\"virtual_ms\": 1234", "\"blocks_in_use\": 2", "\"bytes_in_use\": 65",
                          "\"peak_bytes\": 99",
                          "{\"row\": 4, \"start_ms\": 10, \"end_ms\": 20, \"ticks\": 300, \"frames\": 7, "
                          "\"mean_frame_us\": 100, \"worst_frame_us\": 250, \"blocks_in_frames\": 0, "
                          "\"allocations_in_frames\": 0, \"refreshes\": 0, \"missed_refreshes\": 0}"}) {
    EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
  }
  // Both parts are identical, so the search above would be satisfied by one of them; counting the
  // rows shows that each part was written.
  std::size_t rows = 0;
  for (std::size_t at = json.find("\"row\""); at != std::string::npos; at = json.find("\"row\"", at + 1)) ++rows;
  EXPECT_EQ(rows, r.parts.size());
}

TEST(WindowKeys, SdlKeysGivePcScanCodes) {
  // Keys without a PC code here, such as the left GUI key and F13, give 0.
  struct Case {
    int sdl;
    int pc;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_1, 2},     {SDL_SCANCODE_0, 11},  {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},      {SDL_SCANCODE_A, 30},    {SDL_SCANCODE_L, 38},  {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},      {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},    {SDL_SCANCODE_F11, 87},  {SDL_SCANCODE_F12, 88}, {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_LEFT, 75},   {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_LGUI, 0}, {SDL_SCANCODE_F13, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PcScanCode(c.sdl), c.pc) << "SDL scan code " << c.sdl;
  // Goes through every SDL code, including those that name no key, so a stray entry in the mapping
  // cannot yield a code above 90.
  for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) ASSERT_LE(PcScanCode(sdl), 90) << sdl;
}

}  // namespace
