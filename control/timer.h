// The part clock, the keyboard table and frame pacing.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int KeyCount = 91;
constexpr int KeyEscape = 1;

extern std::atomic<uint32_t> PartTicks;
extern volatile bool KeyDown[KeyCount];
extern uint16_t FrameSteps;
extern int16_t SyncValue;

// Called once per tick of the sound system's timer; counts PartTicks while
// the handler is installed.
void TimerHandler();
void InstallTimer();
void RemoveTimer();
bool TimerInstalled();

void ResetPartTicks();
bool PartTimeUp();
int16_t PartTicksLeft();

// The host reports key events through these (scan codes, make = code,
// break = code + 128); codes above 90 are ignored.
void KeyboardEvent(uint8_t scanCode);
void InstallKeyboard();
void RemoveKeyboard();
bool KeyboardInstalled();

// The millisecond wait of the run-time services.
void Delay(uint16_t ms);
