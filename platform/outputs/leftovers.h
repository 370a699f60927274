// What a program that dies at once must not leave behind: the temporary
// files of unfinished outputs and the encoders still writing them. Each is
// noted here while it exists; RemoveLeftovers, safe to call from a signal
// handler, ends the encoders and removes the files.
#pragma once
#include <sys/types.h>

#include <string>

// Notes a temporary file; returns its slot (-1 when every slot is taken,
// and the file is then not removed by RemoveLeftovers).
int NoteTemporary(const std::string& path);
// The file is gone or has its final name.
void ForgetTemporary(int slot);

// Notes a child process that writes outputs (an encoder), and forgets it
// once it has been waited for.
void NoteEncoder(pid_t pid);
void ForgetEncoder(pid_t pid);

// Kills every noted encoder, waits a moment for each to end, then removes
// every noted temporary file. Only async-signal-safe calls.
void RemoveLeftovers();
