// The part clock, the keyboard table and the millisecond wait, driven by the
// headless host's virtual clock.
#include <gtest/gtest.h>

#include "control/demo.h"
#include "control/timer.h"
#include "platform/headless/headless_host.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  HeadlessHost host;
  void SetUp() override {
    SetHost(&host);
    host.StartTicks(TimerHandler);
  }
  void TearDown() override {
    RemoveTimer();
    RemoveKeyboard();
    ResetPartTicks();
    CurrentPart = 0;
    SetHost(nullptr);
  }
};

TEST_F(TimerTest, PartEndsAtItsLengthAndTicksLeftGoesNegative) {
  for (int16_t row : {0, 5, 12}) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    CurrentPart = row;
    const uint32_t length = PartTable[row].length;
    struct Step {
      uint32_t ticks;
      bool up;
      int left;
    } steps[] = {{0, false, int(length)},
                 {length - 1, false, 1},
                 {length, true, 0},
                 {length + 7, true, -7}};
    for (const Step& s : steps) {
      PartTicks = s.ticks;
      EXPECT_EQ(PartTimeUp(), s.up) << s.ticks << " ticks";
      EXPECT_EQ(PartTicksLeft(), s.left) << s.ticks << " ticks";
    }
  }
  // Far past the end the count is still compared in 32 bits, the answer kept to 16.
  CurrentPart = 0;
  PartTicks = 65536 + 10;
  EXPECT_TRUE(PartTimeUp());
  EXPECT_EQ(PartTicksLeft(), static_cast<int16_t>(static_cast<uint16_t>(300 - 10)));
}

TEST_F(TimerTest, TicksCountHundredPerVirtualSecondOnlyWhileInstalled) {
  ResetPartTicks();
  host.Advance(HeadlessHost::UnitsPerSecond);
  EXPECT_EQ(PartTicks.load(), 0u);  // not installed yet
  InstallTimer();
  // Uneven steps: refresh waits and odd millisecond waits cross the 10 ms
  // boundaries at different places; the count follows the clock exactly.
  const uint64_t start = host.Now();
  for (int i = 0; i < 137; ++i) {
    if (i % 3 == 0)
      Delay(static_cast<uint16_t>(i % 17));
    else
      host.WaitRefresh();
    const uint64_t expected = host.Now() / HeadlessHost::UnitsPerTick - start / HeadlessHost::UnitsPerTick;
    ASSERT_EQ(PartTicks.load(), expected) << "at step " << i;
  }
  RemoveTimer();
  const uint32_t frozen = PartTicks.load();
  host.Advance(HeadlessHost::UnitsPerSecond);
  EXPECT_EQ(PartTicks.load(), frozen);
}

TEST_F(TimerTest, DelayWaitsExactlyThatManyMilliseconds) {
  for (uint16_t ms : {0, 1, 50, 850, 1500}) {
    const uint64_t before = host.ClockMicros();
    Delay(ms);
    EXPECT_EQ(host.ClockMicros() - before, uint64_t{ms} * 1000) << ms << " ms";
  }
}

TEST_F(TimerTest, KeyboardTableFollowsMakeAndBreakCodes) {
  InstallKeyboard();
  struct Event {
    uint8_t code;
    int key;  // entry that must change, -1 for none
    bool down;
  } events[] = {
      {1, 1, true},      {57, 57, true},    {1 + 128, 1, false}, {90, 90, true},
      {90 + 128, 90, false}, {91, -1, false}, {127, -1, false},  {91 + 128, -1, false},
      {0xE0, -1, false}, {57 + 128, 57, false},
  };
  for (const Event& e : events) {
    bool before[KeyCount];
    for (int i = 0; i < KeyCount; ++i) before[i] = KeyDown[i];
    KeyboardEvent(e.code);
    for (int i = 0; i < KeyCount; ++i) {
      const bool expected = i == e.key ? e.down : before[i];
      ASSERT_EQ(KeyDown[i], expected) << "code " << int(e.code) << ", entry " << i;
    }
  }
}

void OtherHandler(uint8_t) {}
void ThirdHandler(uint8_t) {}

TEST_F(TimerTest, KeyboardHandlerIsInstalledAndRemovedOnce) {
  host.SetKeyHandler(OtherHandler);
  KeyDown[1] = true;
  InstallKeyboard();
  EXPECT_FALSE(KeyDown[1]);  // the table starts clear
  InstallKeyboard();         // a second install keeps the first saved handler
  RemoveKeyboard();
  EXPECT_EQ(host.SetKeyHandler(ThirdHandler), OtherHandler);
  RemoveKeyboard();  // already out: the handler put in since stays
  EXPECT_EQ(host.SetKeyHandler(nullptr), ThirdHandler);
}

TEST(TimerEscape, EscapeIsHeldFromItsVirtualTimeOn) {
  HeadlessSettings s;
  s.capture.escapeAtMs = 50;
  HeadlessHost host(s);
  SetHost(&host);
  InstallKeyboard();
  Delay(49);
  EXPECT_FALSE(KeyDown[KeyEscape]);
  Delay(1);
  EXPECT_TRUE(KeyDown[KeyEscape]);
  KeyboardEvent(1 + 128);  // released by someone else: held again at the next wait
  host.WaitRefresh();
  EXPECT_TRUE(KeyDown[KeyEscape]);
  RemoveKeyboard();
  SetHost(nullptr);
}

}  // namespace
