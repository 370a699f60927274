// What every program of the demo (the native one and the web one) does with
// the outputs its command line asks for, around the show: the capture
// settings the hosts take, and at the end the flash analysis and the run
// report written, with the exit status they leave.
#pragma once
#include <cstdint>

#include "platform/flash_run.h"
#include "platform/options.h"
#include "platform/outputs/frame_capture.h"
#include "platform/outputs/output_file.h"

CaptureSettings CaptureOf(const Options& o);

// Once the host has finished its recordings: an output that failed on the
// way, or the flash report or the run report failing now, turns a clean end
// into OutputFailureStatus; a signal that ended the show makes it 128 + the
// signal's number (the run report gives the status the program ends with).
// Each failure is said on standard error.
int FinishRunOutputs(int status, uint64_t virtualMs, const Options& options, FlashRun& flashRun,
                     OutputFile& reportFile);
