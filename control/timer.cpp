// The part clock (ticks of the sound system's timer), the keyboard table fed
// by the host's key events, and the millisecond wait.
#include "control/timer.h"

#include "control/demo.h"
#include "platform/host.h"
#include "platform/report.h"

std::atomic<uint32_t> PartTicks{0};
volatile bool KeyDown[KeyCount] = {};
uint16_t FrameSteps = 1;
int16_t SyncValue = -1;

namespace {
std::atomic<bool> timerInstalled{false};
bool keyboardInstalled = false;
KeyCallback savedKeyHandler = nullptr;

uint16_t CurrentLength() {
  if (CurrentPart < 0 || CurrentPart >= PartCount) return 0;
  return PartTable[CurrentPart].length;
}
}  // namespace

// Runs on the host's tick thread (window host) or inside the virtual clock
// (headless host): only atomics are touched.
void TimerHandler() {
  if (timerInstalled.load(std::memory_order_acquire)) PartTicks.fetch_add(1, std::memory_order_relaxed);
}

void InstallTimer() { timerInstalled.store(true, std::memory_order_release); }
void RemoveTimer() { timerInstalled.store(false, std::memory_order_release); }
bool TimerInstalled() { return timerInstalled.load(std::memory_order_acquire); }

void ResetPartTicks() { PartTicks.store(0, std::memory_order_relaxed); }

bool PartTimeUp() { return PartTicks.load(std::memory_order_relaxed) >= CurrentLength(); }

int16_t PartTicksLeft() {
  return static_cast<int16_t>(static_cast<uint16_t>(CurrentLength() - PartTicks.load(std::memory_order_relaxed)));
}

void KeyboardEvent(uint8_t scanCode) {
  if (scanCode & 0x80) {
    const int code = scanCode - 128;
    if (code < KeyCount) KeyDown[code] = false;
  } else if (scanCode < KeyCount) {
    KeyDown[scanCode] = true;
  }
}

void InstallKeyboard() {
  if (keyboardInstalled) return;
  for (int i = 0; i < KeyCount; ++i) KeyDown[i] = false;
  savedKeyHandler = TheHost().SetKeyHandler(KeyboardEvent);
  keyboardInstalled = true;
}

void RemoveKeyboard() {
  if (!keyboardInstalled) return;
  TheHost().SetKeyHandler(savedKeyHandler);
  savedKeyHandler = nullptr;
  keyboardInstalled = false;
}

bool KeyboardInstalled() { return keyboardInstalled; }

void Delay(uint16_t ms) {
  ReportWaitBegins();
  TheHost().SleepMs(ms);
  ReportWaitEnds();
}
