// The program's ends (see program_end.h).
#include "data/program_end.h"

std::string ExitMessage = CreditLine;

void ResetExitMessage() { ExitMessage = CreditLine; }

void Fail(std::string_view message) {
  // Stored before the throw, so the text is already in place when the exception is caught.
  ExitMessage = std::string(message.substr(0, ExitMessageLimit));
  throw DemoEnd{EndKind::Failure, 0, {}};
}

// The prefix counts towards the limit in Fail: its 14 bytes leave 241 for the name.
void FailFile(std::string_view name) { Fail(std::string("Error in file ") + std::string(name)); }

void EndByEscape() { throw DemoEnd{EndKind::Escape, 0, {}}; }

void EndByCancel() { throw DemoEnd{EndKind::Cancelled, 0, {}}; }

// ExitMessage stays as it is; code and report travel in the exception alone.
void RuntimeError(int code, std::string_view report) {
  throw DemoEnd{EndKind::RuntimeError, code, std::string(report)};
}

int ExitStatus(EndKind kind) {
  switch (kind) {
    case EndKind::Failure: return 1;
    case EndKind::RuntimeError: return 2;
    default: return 0;
  }
}
