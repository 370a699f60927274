// The program's top level: start-up, the part sequencer, shutdown and the
// fatal-error path.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Mesh;
using Object3D = Mesh*;
struct SpriteBank;
struct Palette;

struct PartEntry {
  void (*procedure)();
  uint16_t length;  // timer ticks
};

constexpr int PartCount = 13;
extern PartEntry PartTable[PartCount];
extern int16_t CurrentPart;

constexpr const char* CreditLine = "TARVE by Mossy Gate\r\n\r\nMIDAS by Sahara Surfers";
constexpr std::size_t ExitMessageLimit = 255;
extern std::string ExitMessage;
extern bool StartupComplete;
extern bool SoundStarted;
extern uint8_t GlyphIndex[256];

// Shared for the whole run.
extern SpriteBank SharedSprites;
extern Palette SpritePalette;  // the palette stored with the sprite bank
extern Object3D BallObject;

// How the program ended; decides the exit status.
enum class EndKind { Normal, Escape, Cancelled, Failure, RuntimeError };

// Thrown to end the program from anywhere; caught by the top level, which
// runs ShutdownDemo once and exits.
struct DemoEnd {
  EndKind kind;
  int runtimeCode = 0;         // for RuntimeError
  std::string runtimeReport;   // for RuntimeError, written to standard error
};

[[noreturn]] void Fail(std::string_view message);   // exit status 1
[[noreturn]] void FailFile(std::string_view name);  // "Error in file " + name
[[noreturn]] void EndByEscape();                    // credit line, status 0
[[noreturn]] void RuntimeError(int code, std::string_view report);  // status 2

void BuildGlyphIndex();
void StartDemo();
void RunParts();       // rows FirstPartRow..12
void ShutdownDemo();   // runs its steps once; later calls do nothing
extern int16_t FirstPartRow;  // 0 unless the command line asks for a later start

// Checked once per frame by every part: ends the program when Esc is held.
void TestEscape();

// Program start: every module prepares its tables and defaults, in order;
// then the random generator is seeded again and GlyphIndex built.
void PrepareModules();
// The whole program once the host is set: PrepareModules, StartDemo,
// RunParts, and on every kind of end ShutdownDemo once. Answers the exit
// status: 0 after a normal end, Escape or a cancelled set-up, 1 after Fail
// or FailFile, 2 after a run-time error (its report goes to standard error).
int RunDemo();
int ExitStatus(EndKind kind);
// Steps 11 to 13 of StartDemo: the shared sprite bank and the ball.
void LoadSharedObjects();
// Gives their blocks back when the program has ended (RunDemo, after the
// shutdown), as the system takes back a finished program's memory.
void ReleaseSharedObjects();
