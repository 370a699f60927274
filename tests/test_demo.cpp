// Whole runs of the demo in this process on the headless host: how each kind
// of end is reported, the order and the guards of the shutdown, the 255
// character cut, the memory check and the run report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "control/demo.h"
#include "control/show_timing.h"
#include "control/sound.h"
#include "control/timer.h"
#include "data/archive.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "platform/report.h"
#include "support/demo_fixture.h"
#include "support/module_fixture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

std::string Credit() { return std::string(CreditLine) + "\n"; }

// Parts the tests put into the part table.
// Frames until the row's time is up, testing Escape on each: the part
// contract and nothing else.
void QuickPart() {
  ResetPartTicks();
  FrameSteps = ResetFrameCounter();
  do {
    TestEscape();
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());
}
std::string failText;
void FailingPart() {
  ResetPartTicks();
  Fail(failText);
}
void FailFilePart() {
  ResetPartTicks();
  FailFile(failText);
}
void RuntimeErrorPart() {
  ResetPartTicks();
  RuntimeError(100, "Runtime error 100: read past the end of the file");
}
int16_t firstCue = -2;  // what the cue-reading part saw first
void CueReadingPart() {
  firstCue = GetMusicSync(SyncChannel);
  QuickPart();
}

// Music for the whole show whose cue channel counts the rows: row r of the
// song (120 ms a row) carries cue r % 256.
std::vector<uint8_t> CountingMusic() {
  FixtureModule m(14, "14CH");
  const int rows = static_cast<int>(ShowEndMs / 120) + 1;
  for (int p = 0; p * ModuleRows < rows; p++) {
    FixturePattern& pattern = m.add_pattern();
    for (int r = 0; r < ModuleRows; r++)
      pattern.at(r, SyncChannel) = Effect(CueCommand, static_cast<uint8_t>((p * ModuleRows + r) % 256));
    m.orders.push_back(static_cast<uint8_t>(p));
  }
  return BuildModule(m);
}

ArchiveFile readingEntry;  // left open by the run-time error; the test closes it
void ArchiveReadingPart() {
  // Opens the last entry, stored plain, and reads on past the end of the file.
  ResetPartTicks();
  if (OpenEntry(readingEntry, "PLAIN.BIN") != EntryOpened) FailFile("PLAIN.BIN");
  static uint8_t sink[65535];
  for (int i = 0; i < 4; ++i) ReadEntry(readingEntry, sink, sizeof sink);
  CloseEntry(readingEntry);
}

class DemoRun : public ::testing::Test {
 protected:
  PartEntry saved[PartCount];
  std::vector<ArchiveInput> entries = StartupEntries();

  void SetUp() override {
    // Longer than a packed entry may be, so it is stored plain.
    std::vector<uint8_t> plain(70000);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    entries.push_back({"PLAIN.BIN", plain});
    std::copy(PartTable, PartTable + PartCount, saved);
    for (PartEntry& row : PartTable) row = {QuickPart, 4};
    SetMemoryBudget(DefaultMemoryBudget);
  }
  void TearDown() override {
    std::copy(saved, saved + PartCount, PartTable);
    SetHost(nullptr);
    SetDataDirectory(".");
    FirstPartRow = 0;
    SetMemoryBudget(DefaultMemoryBudget);
  }
  static HeadlessSettings Settings(int64_t escapeAtMs = -1) {
    HeadlessSettings s;
    s.captureText = true;
    s.capture.escapeAtMs = escapeAtMs;
    return s;
  }
  int Run(LoggingHost& host, const std::string& dataDir) {
    SetHost(&host);
    SetDataDirectory(dataDir);
    const int status = RunDemo();
    SetHost(nullptr);
    return status;
  }
  static std::ptrdiff_t Find(const std::vector<std::string>& log, const std::string& prefix) {
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind(prefix, 0) == 0) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
};

TEST_F(DemoRun, EveryKindOfEndPrintsOneTextAndAnswersItsStatus) {
  const std::string longName(300, 'N');
  struct Case {
    const char* name;
    void (*part)();
    std::string message;  // what the part fails with
    int status;
    std::string text;
  } cases[] = {
      {"normal end", QuickPart, "", 0, Credit()},
      {"Fail", FailingPart, "Something broke", 1, "Something broke\n"},
      {"FailFile", FailFilePart, "MG1.IMG", 1, "Error in file MG1.IMG\n"},
      {"message of 255", FailingPart, std::string(255, 'x'), 1, std::string(255, 'x') + "\n"},
      {"message of 256", FailingPart, std::string(256, 'x'), 1, std::string(255, 'x') + "\n"},
      {"file name past the cut", FailFilePart, longName, 1,
       ("Error in file " + longName).substr(0, ExitMessageLimit) + "\n"},
      {"run-time error", RuntimeErrorPart, "", 2, Credit()},
      {"read past the end of the archive", ArchiveReadingPart, "", 2, Credit()},
      {"row without a part", nullptr, "", 2, Credit()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoDataDir data(&entries);
    for (PartEntry& row : PartTable) row.procedure = QuickPart;
    PartTable[3].procedure = c.part;
    failText = c.message;
    LoggingHost host(Settings());
    testing::internal::CaptureStderr();
    const int status = Run(host, data.path());
    const std::string err = testing::internal::GetCapturedStderr();
    if (readingEntry.isOpen) CloseEntry(readingEntry);
    // Whatever the end, every block went back (the parts here keep none).
    EXPECT_EQ(BlocksInUse(), 0u);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(host.text(), c.text);
    if (c.status == 2) {
      EXPECT_NE(err.find("Runtime error"), std::string::npos) << err;
    }
    if (!c.part) {
      EXPECT_NE(err.find("no part in row 3"), std::string::npos) << err;
    }
    // The run went through the parts up to the one that ended it.
    const auto& parts = ReportedParts();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.back().row, c.part == QuickPart ? PartCount - 1 : 3);
  }
}

TEST_F(DemoRun, ShutdownUndoesInOrderAndPrintsLast) {
  DemoDataDir data(&entries);
  LoggingHost host(Settings());
  ASSERT_EQ(Run(host, data.path()), 0);
  const auto& log = host.log;
  const std::ptrdiff_t soundOff = Find(log, "sound off"), keysOff = Find(log, "keys off"),
                       displayClose = Find(log, "display close"), text = Find(log, "text");
  ASSERT_GE(soundOff, 0);
  ASSERT_GE(keysOff, 0);
  ASSERT_GE(displayClose, 0);
  ASSERT_EQ(text, static_cast<std::ptrdiff_t>(log.size()) - 1);
  // Archive closed and timer out before the sound system closes.
  EXPECT_EQ(log[soundOff], "sound off +keyboard");
  EXPECT_LT(soundOff, keysOff);
  EXPECT_LT(keysOff, displayClose);
  EXPECT_EQ(log[text], "text");
  // A second shutdown does nothing.
  SetHost(&host);
  ShutdownDemo();
  SetHost(nullptr);
  EXPECT_EQ(host.text(), Credit());
}

TEST_F(DemoRun, StartupFailuresUndoOnlyWhatWasDone) {
  std::vector<ArchiveInput> noSprites = {{"BOLA.3DN", FixtureBall()}};
  std::vector<ArchiveInput> noBall = {{"TARVE.SPR", FixtureSpriteBank()}};
  std::vector<uint8_t> otherKind = FixtureSpriteBank();
  otherKind[2] = 'X';
  std::vector<ArchiveInput> badMagic = {{"TARVE.SPR", otherKind}, {"BOLA.3DN", FixtureBall()}};
  struct Case {
    const char* name;
    const std::vector<ArchiveInput>* entries;  // nullptr: no TARVE.DAT
    bool music;
    uint32_t memory;
    bool display;
    std::string text;
    bool soundStarted, keyboard;
  } cases[] = {
      {"no archive", nullptr, true, DefaultMemoryBudget, true, "Error in file TARVE.DAT\n", false, false},
      {"too little memory", &entries, true, 2047999, true, "Need 2 MB free\n", false, false},
      {"no display", &entries, true, DefaultMemoryBudget, false, "Need a VGA\n", true, true},
      {"no music", &entries, false, DefaultMemoryBudget, true, "Error in file TARVE.MOD\n", true, true},
      {"no sprite bank", &noSprites, true, DefaultMemoryBudget, true, "Error in file TARVE.SPR\n", true, true},
      {"sprite bank of another kind", &badMagic, true, DefaultMemoryBudget, true, "Error in file TARVE.SPR\n", true, true},
      {"no ball", &noBall, true, DefaultMemoryBudget, true, "Error in file BOLA.3DN\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoDataDir data(c.entries, c.music);
    SetMemoryBudget(c.memory);
    const uint32_t blocksBefore = BlocksInUse();
    LoggingHost host(Settings(), c.display);
    EXPECT_EQ(Run(host, data.path()), 1);
    EXPECT_EQ(host.text(), c.text);
    const auto& log = host.log;
    EXPECT_EQ(Find(log, "sound on") >= 0, c.soundStarted);
    EXPECT_EQ(Find(log, "sound off") >= 0, c.soundStarted);
    EXPECT_EQ(Find(log, "keys off") >= 0, c.keyboard);
    // The text mode is set whatever happened, and nothing is left standing.
    EXPECT_GE(Find(log, "display close"), 0);
    EXPECT_EQ(log.back(), "text");
    EXPECT_TRUE(ReportedParts().empty());
    EXPECT_EQ(BlocksInUse(), blocksBefore);
  }
}

TEST_F(DemoRun, ExactlyTheNeededMemoryPassesTheCheck) {
  DemoDataDir data(&entries);
  SetMemoryBudget(2048000);
  LoggingHost host(Settings());
  EXPECT_EQ(Run(host, data.path()), 0);
  EXPECT_EQ(host.text(), Credit());
}

TEST_F(DemoRun, EscapeEndsThePartAtItsNextFrame) {
  DemoDataDir data(&entries);
  for (PartEntry& row : PartTable) row.length = 3000;
  constexpr int64_t escapeMs = 1000;
  LoggingHost host(Settings(escapeMs));
  EXPECT_EQ(Run(host, data.path()), 0);
  EXPECT_EQ(host.text(), Credit());
  const auto& parts = ReportedParts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_GE(parts[0].endMs, uint64_t{escapeMs});
  EXPECT_LE(parts[0].endMs, uint64_t{escapeMs} + 1000 / 70 + 1);
  EXPECT_LT(parts[0].ticks, 3000u);
}

TEST_F(DemoRun, SequencerRunsFromTheChosenRowAndReportsEachPart) {
  DemoDataDir data(&entries);
  FirstPartRow = 10;
  for (PartEntry& row : PartTable) row.length = 30;
  LoggingHost host(Settings());
  ASSERT_EQ(Run(host, data.path()), 0);
  const auto& parts = ReportedParts();
  ASSERT_EQ(parts.size(), 3u);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parts[i].row, 10 + static_cast<int>(i));
    EXPECT_GE(parts[i].ticks, 30u);
    EXPECT_LE(parts[i].ticks, 32u);  // ends at the first frame that sees the time up
    // 30 ticks at 70 frames a second, the clock shared by both.
    EXPECT_NEAR(parts[i].frames, 30 * 70 / 100, 2);
    EXPECT_GE(parts[i].endMs - parts[i].startMs, 300u);
    if (i > 0) {
      EXPECT_EQ(parts[i].startMs, parts[i - 1].endMs);
    }
  }
}

// A run from a later part (--part N) starts the music where the whole show
// is when that part starts: its first frame sees the cue of that row.
TEST_F(DemoRun, ALaterFirstPartHearsTheMusicFromItsOwnStart) {
  for (int row : {0, 4, 9, 12}) {
    SCOPED_TRACE(row);
    DemoDataDir data(&entries);
    WriteFile(data.path() + "/TARVE.MOD", CountingMusic());
    for (PartEntry& r : PartTable) r = {QuickPart, 4};
    PartTable[row].procedure = CueReadingPart;
    FirstPartRow = static_cast<int16_t>(row);
    firstCue = -2;
    LoggingHost host(Settings());
    ASSERT_EQ(Run(host, data.path()), 0);
    const int expected = static_cast<int>(ShowPartStartMs[row] / 120 % 256);
    EXPECT_GE(firstCue, expected);
    EXPECT_LE(firstCue, expected + 1);
  }
}

// A module the sound system refuses ends the demo with the usual text, and
// standard error says why in one line.
TEST_F(DemoRun, RefusedModuleFailsWithItsTextAndSaysWhyOnStandardError) {
  DemoDataDir data(&entries, false);
  FixtureModule wide(15, "15CH");
  wide.add_pattern();
  wide.orders = {0};
  WriteFile(data.path() + "/TARVE.MOD", BuildModule(wide));
  LoggingHost host(Settings());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(host, data.path()), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(host.text(), "Error in file TARVE.MOD\n");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("TARVE.MOD: 15 channels; at most 14\n"), std::string::npos) << err;
}

TEST(GlyphIndexTable, LettersAndTheFirstThreeDigitsHaveGlyphs) {
  BuildGlyphIndex();
  for (int c = 0; c < 256; ++c) {
    int expected = 0;
    if (c >= 'A' && c <= 'Z') expected = 4 + (c - 'A');
    if (c >= '1' && c <= '3') expected = 30 + (c - '1');
    ASSERT_EQ(GlyphIndex[c], expected) << "character " << c;
  }
}

}  // namespace
