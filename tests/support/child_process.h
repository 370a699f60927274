// Test support for runs of the programs as child processes: starting one
// with its output in files, waiting for it with a bound, a small disk that
// fills up, and a fake ffmpeg on the search path.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/generated_data.h"

const std::string& TarveProgram();
const std::string& TarvedatProgram();


struct ChildRun {
  pid_t pid = -1;
  std::string out, err;  // files holding its standard output and error
};
// Starts program with args in folder cwd, standard input from /dev/null,
// output into files of outDir; extraPath goes in front of PATH. inChild,
// when given, runs in the child just before the program starts (limits,
// signals ignored).
ChildRun StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& outDir, const std::string& extraPath = "",
                    const std::function<void()>& inChild = {});
// Waits at most timeoutMs; the child is killed after that. The wait status.
int WaitChild(pid_t pid, int timeoutMs);
// True once the file exists (checked every 10 ms for at most timeoutMs).
bool WaitForFile(const std::string& path, int timeoutMs);
std::string ReadFileText(const std::string& path);
// Names in a folder (and its subfolders) that start with ".tarve-": the
// temporary files of outputs that were never finished.
std::vector<std::string> LeftoverTemporaries(const std::string& dir);

// A tmpfs of the given size mounted on a fresh folder, unmounted at the end.
// ok() is false where the machine does not let us mount one.
class SmallDisk {
 public:
  explicit SmallDisk(int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool ok() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// Writes an executable "ffmpeg" shell script with the given body into dir.
void WriteFakeFfmpeg(const std::string& dir, const std::string& body);
