// Before the show: the files the outputs would write, compared with each
// other and with the files the run reads. Names are compared as the files
// they lead to, not as spellings: "./a", "dir/../a" and a link to a are one
// file. A name not made yet is its nearest existing folder and the rest of
// the name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OutputNames {
  std::string reportFile, wavFile, videoFile, flashReportFile;
  std::string recordDir;          // its frame-NNNNNN.png and audio.wav
  std::string shotsDir;           // with shotsMs: shot-<MS>.png
  std::vector<uint32_t> shotsMs;
  std::vector<std::string> inputs;  // the files the run reads
};

// False with one line naming both when two outputs would write one file,
// or an output would write a file the run reads.
bool OutputNamesApart(const OutputNames& names, std::string& error);
