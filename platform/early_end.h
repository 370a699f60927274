// What ends the show early besides the Escape key: SIGINT, SIGTERM or SIGHUP,
// and an output asked for on the command line that could not be made. Both
// end the program through its normal end: the hosts hold Escape from then
// on (as when the window is closed), and the sound set-up menu cancels. So
// the terminal is restored, every output is finished or removed and the
// report written.
#pragma once
#include <string>

// Exit status of a run whose demo ended well but an output failed.
constexpr int OutputFailureStatus = 3;

// Installs the handlers of the three signals (each one not ignored at start:
// under nohup, or in a background job, an ignored signal stays ignored), and
// ignores SIGPIPE and SIGXFSZ, so that a closed reader (standard output,
// ffmpeg) or a file-size limit makes writes fail instead of ending the
// program. A second signal while the program ends takes the signal's own
// action once the encoders are ended and the temporary files removed
// (RemoveLeftovers).
void CatchEndSignals();
// The first of the three signals that came, 0 before any.
int EndSignal();
// A descriptor that becomes readable when a signal comes, for poll().
int EndSignalFd();
// After the normal end: the signal's own action (the process ends by the
// signal, as the caller of the program expects). Returns when none came.
void TakeEndSignal();

// Says "tarve: MESSAGE" on standard error, unless the same message was said
// already, and asks for the end of the show.
void ReportOutputFailure(const std::string& message);
bool OutputFailed();

// True when the show is to end: a signal came or an output failed.
bool EndRequested();

// Back to no signal and no failure (for tests that run several shows).
void ResetEarlyEnd();
