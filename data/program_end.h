// How the program ends, for every layer: a failure with its exit text, a
// failing file, the Escape key, a cancelled set-up, a run-time error. Each
// is a ProgramEnd thrown from wherever it is decided and caught by the top
// level, which shuts down once and exits with ExitStatus of its kind.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr const char* CreditLine = "TARVE by Mossy Gate\r\n\r\nMIDAS by Sahara Surfers";
constexpr std::size_t ExitMessageLimit = 255;
// Written to the screen at the end: the credit line unless a failure set it.
extern std::string ExitMessage;

// How the program ended; decides the exit status.
enum class EndKind { Normal, Escape, Cancelled, Failure, RuntimeError };

struct DemoEnd {
  EndKind kind;
  int runtimeCode = 0;         // for RuntimeError
  std::string runtimeReport;   // for RuntimeError, written to standard error
};

[[noreturn]] void Fail(std::string_view message);   // exit status 1
[[noreturn]] void FailFile(std::string_view name);  // "Error in file " + name
[[noreturn]] void EndByEscape();                    // credit line, status 0
[[noreturn]] void EndByCancel();                    // credit line, status 0
[[noreturn]] void RuntimeError(int code, std::string_view report);  // status 2

// 0 after a normal end, Escape or a cancelled set-up, 1 after Fail or
// FailFile, 2 after a run-time error.
int ExitStatus(EndKind kind);
// The credit line again, for a fresh start of the program.
void ResetExitMessage();
