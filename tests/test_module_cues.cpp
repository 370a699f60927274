// Our reader of ProTracker-family pattern data: tags, layout, cells and cues.
#include <gtest/gtest.h>

#include "control/module_cues.h"
#include "support/module_fixture.h"

// Builds small modules in memory and checks what the pattern reader makes of them. Each image
// comes from BuildModule, is parsed by ModuleCues or ParseModuleLayout, and is then queried by
// song position, row and channel, so the order list lies between a query and the stored pattern.
// Some tests patch or cut the image after building it to reach states the fixture did not produce.
// Parse has to succeed before cells are read, and -1 stands for no cue throughout.
TEST(ModuleCues, ChannelCountFromTag) {
  const struct {
    const char* tag;
    // Zero means the tag is not recognised. Matching is case-sensitive, and a count of zero or a
    // non-digit is refused too.
    int channels;
  } cases[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6}, {"8CHN", 8},
      {"OCTA", 8}, {"10CH", 10}, {"14CH", 14}, {"16CH", 16}, {"32CH", 32},
      {"00CH", 0}, {"m.k.", 0}, {"XCHN", 0}, {"1XCH", 0}, {"FLT8", 0}, {"    ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelsFromTag(c.tag), c.channels) << c.tag;
}

// Every tag form puts its cells where the reader looks: a distinct cell per
// pattern, row and channel comes back from the right place.
TEST(ModuleCues, CellsComeBackFromTheirPatternRowAndChannel) {
  const struct {
    const char* tag;
    int channels;
  } forms[] = {{"M.K.", 4}, {"6CHN", 6}, {"OCTA", 8}, {"14CH", 14}, {"", 4}};
  for (const auto& form : forms) {
    FixtureModule m(form.channels, form.tag);
    for (int p = 0; p < 3; p++) {
      FixturePattern& pat = m.add_pattern();
      // Period and parameter together identify a cell. With 14 channels, row 0 channel 13 and row
      // 1 channel 0 share period 126, but their parameters differ by 12. The largest values, 945
      // and 204, still fit 12 bits and a byte.
      for (int r = 0; r < ModuleRows; r++)
        for (int ch = 0; ch < form.channels; ch++)
          pat.at(r, ch) = NoteWithEffect(static_cast<uint16_t>(113 + r * 13 + ch), CueCommand,
                                         static_cast<uint8_t>(p * 64 + r + ch));
    }
    // Positions differ from pattern numbers, so a reader that skips the order list fails: position
    // 0, row 17, channel 3 must give cue 2 * 64 + 17 + 3 = 148.
    m.orders = {2, 0, 1, 2};
    const std::vector<uint8_t> image = BuildModule(m);
    ModuleCues cues;
    ASSERT_TRUE(cues.Parse(image.data(), image.size())) << form.tag;
    EXPECT_EQ(cues.Channels(), form.channels);
    EXPECT_EQ(cues.SongLength(), 4);
    EXPECT_EQ(cues.Layout().patternCount, 3);
    for (int pos = 0; pos < 4; pos++)
      for (int r : {0, 17, 63})
        for (int ch : {0, form.channels - 1}) {
          const int p = m.orders[pos];
          const ModuleCell cell = cues.Cell(pos, r, ch);
          EXPECT_EQ(cell.period, 113 + r * 13 + ch) << form.tag << " " << pos << " " << r << " " << ch;
          EXPECT_EQ(cell.sample, 1);
          EXPECT_EQ(cues.Cue(pos, r, ch), p * 64 + r + ch);
        }
    // Outside the song or the channels there is no cue.
    EXPECT_EQ(cues.Cue(4, 0, 0), -1);
    EXPECT_EQ(cues.Cue(-1, 0, 0), -1);
    EXPECT_EQ(cues.Cue(0, 64, 0), -1);
    EXPECT_EQ(cues.Cue(0, 0, form.channels), -1);
  }
}

TEST(ModuleCues, OnlyEffectEightIsACue) {
  FixtureModule m(4);
  FixturePattern& p = m.add_pattern();
  // Parameter 0 is a real cue, which is why the absence of one is -1; 255 must come back unsigned
  // and not turn into -1.
  p.at(0, 0) = Effect(CueCommand, 0);
  p.at(0, 1) = Effect(CueCommand, 255);
  p.at(0, 2) = Effect(0x9, 0x20);
  p.at(0, 3) = NoteWithEffect(428, 0, 0);
  m.orders = {0};
  const std::vector<uint8_t> image = BuildModule(m);
  ModuleCues cues;
  ASSERT_TRUE(cues.Parse(image.data(), image.size()));
  EXPECT_EQ(cues.Cue(0, 0, 0), 0);
  EXPECT_EQ(cues.Cue(0, 0, 1), 255);
  EXPECT_EQ(cues.Cue(0, 0, 2), -1);
  EXPECT_EQ(cues.Cue(0, 0, 3), -1);
}

TEST(ModuleCues, JumpBackIsALoopAndForwardIsNot) {
  FixtureModule m(4);
  FixturePattern& p = m.add_pattern();
  p.at(10, 2) = Effect(JumpCommand, 1);  // at position 1: back to itself
  p.at(20, 3) = Effect(JumpCommand, 0);
  p.at(30, 0) = Effect(JumpCommand, 2);
  p.at(40, 1) = Effect(BreakCommand, 0);
  // One pattern at three positions: the same jump is backward or forward depending only on where
  // it is played. A target equal to the current position counts as back, so row 30 loops at
  // position 2 but not at 1.
  m.orders = {0, 0, 0};
  const std::vector<uint8_t> image = BuildModule(m);
  ModuleCues cues;
  ASSERT_TRUE(cues.Parse(image.data(), image.size()));
  EXPECT_TRUE(cues.JumpsBack(1, 10));
  EXPECT_FALSE(cues.JumpsBack(0, 10));
  EXPECT_TRUE(cues.JumpsBack(1, 20));
  EXPECT_FALSE(cues.JumpsBack(1, 30));
  EXPECT_TRUE(cues.JumpsBack(2, 30));
  // The break's parameter is 0, yet it is no jump to position 0.
  EXPECT_FALSE(cues.JumpsBack(2, 40));
}

TEST(ModuleCues, DamagedModulesAreRefused) {
  FixtureModule m(8, "8CHN");
  m.add_pattern();
  m.add_pattern();
  m.orders = {0, 1};
  const std::vector<uint8_t> good = BuildModule(m);
  const std::size_t patternEnd = 1084 + 2 * 64 * 8 * 4;
  // One reader serves all the cases, so the first failure also shows that a refused module drops
  // the song parsed before it.
  ModuleCues cues;
  ASSERT_TRUE(cues.Parse(good.data(), good.size()));

  struct Damage {
    const char* what;
    std::size_t keep;      // bytes kept
    std::size_t at;        // byte changed (when value >= 0)
    // -1 leaves the bytes as they are and only cuts the file.
    int value;
  } cases[] = {
      {"empty", 0, 0, -1},
      {"cut inside the header", 1000, 0, -1},
      {"cut inside the last pattern", patternEnd - 1, 0, -1},
      {"song length 0", good.size(), 950, 0},
      {"song length 129", good.size(), 950, 129},
      {"order names a pattern that is not stored", good.size(), 953, 5},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(d.keep));
    if (d.value >= 0) bad[d.at] = static_cast<uint8_t>(d.value);
    EXPECT_FALSE(cues.Parse(bad.data(), bad.size())) << d.what;
    EXPECT_FALSE(cues.Valid()) << d.what;
    EXPECT_EQ(cues.Cue(0, 0, 0), -1) << d.what;
  }
  // The pattern data ends where the file may end: the samples are not needed.
  std::vector<uint8_t> patternsOnly(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(patternEnd));
  EXPECT_TRUE(cues.Parse(patternsOnly.data(), patternsOnly.size()));
}

// Unused order slots may name patterns that were never stored; the song's
// own patterns are still read.
TEST(ModuleCues, UnusedOrderSlotsDoNotCountWhenTheirPatternsAreMissing) {
  FixtureModule m(4);
  m.add_pattern().at(3, 1) = Effect(CueCommand, 42);
  m.orders = {0};
  std::vector<uint8_t> image = BuildModule(m);
  // Counting this slot would call for 61 patterns, far more than the one stored.
  image[952 + 100] = 60;  // an order slot beyond the song length
  ModuleCues cues;
  ASSERT_TRUE(cues.Parse(image.data(), image.size()));
  EXPECT_EQ(cues.Layout().patternCount, 1);
  EXPECT_EQ(cues.Cue(0, 3, 1), 42);
}

TEST(ModuleCues, RemovingCuesLeavesEverythingElse) {
  FixtureModule m(6, "6CHN");
  FixturePattern& p = m.add_pattern();
  // The command shares its byte with the low half of the sample number: 0x18 must become 0x10,
  // keeping sample 1.
  p.at(0, 5) = NoteWithEffect(428, CueCommand, 7);
  p.at(1, 5) = Effect(CueCommand, 0);
  p.at(2, 4) = NoteWithEffect(214, 0xC, 32);
  p.at(63, 0) = Effect(JumpCommand, 0);
  m.orders = {0};
  std::vector<uint8_t> image = BuildModule(m);
  // Removal works in place, so the comparison needs its own copy.
  const std::vector<uint8_t> before = image;
  ModuleLayout layout;
  ASSERT_TRUE(ParseModuleLayout(image.data(), image.size(), layout));
  RemoveCueCommands(image.data(), image.size(), layout);

  ModuleCues cues;
  ASSERT_TRUE(cues.Parse(image.data(), image.size()));
  EXPECT_EQ(cues.Cue(0, 0, 5), -1);
  EXPECT_EQ(cues.Cue(0, 1, 5), -1);
  const ModuleCell note = cues.Cell(0, 0, 5);
  EXPECT_EQ(note.period, 428);
  EXPECT_EQ(note.sample, 1);
  EXPECT_EQ(note.command, 0);
  EXPECT_EQ(note.parameter, 0);
  // Exactly the bytes of the two cue commands changed.
  int changed = 0;
  for (std::size_t i = 0; i < image.size(); i++) changed += image[i] != before[i];
  EXPECT_EQ(changed, 3);  // command nibble and parameter of the first, parameter 0 stays in the second
}
