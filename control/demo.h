// The program's top level: module preparation, start-up, the part sequencer
// and the one shutdown path.
#pragma once
#include <cstdint>

// One row of the show: the part and its length in timer ticks. The rows'
// lengths are the show's; the parts layer puts the procedures in
// (InstallShowParts) before the show runs.
struct PartEntry {
  void (*procedure)();
  uint16_t length;  // timer ticks
};

constexpr int PartCount = 13;
extern PartEntry PartTable[PartCount];
extern int16_t CurrentPart;
extern int16_t FirstPartRow;  // 0 unless the command line asks for a later start

void StartDemo();
void RunParts();       // rows FirstPartRow..12
void ShutdownDemo();   // runs its steps once; later calls do nothing

// Checked once per frame by every part: ends the program when Esc is held.
void TestEscape();

// Program start: every module prepares its tables and defaults, in order;
// then the random generator is seeded again and GlyphIndex built.
void PrepareModules();
// The whole program once the host is set: PrepareModules, StartDemo,
// RunParts, and on every kind of end ShutdownDemo once. Answers the exit
// status (ExitStatus); a run-time error's report goes to standard error.
int RunDemo();
