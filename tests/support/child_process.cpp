#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

const std::string& TarveProgram() {
  static const std::string path = std::string(TARVE_BINARY_DIR) + "/tarve";
  return path;
}

const std::string& TarvedatProgram() {
  static const std::string path = std::string(TARVE_BINARY_DIR) + "/tools/tarvedat/tarvedat";
  return path;
}

ChildRun StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& outDir, const std::string& extraPath,
                    const std::function<void()>& inChild) {
  ChildRun run;
  run.out = outDir + "/stdout";
  run.err = outDir + "/stderr";
  std::string path = extraPath;
  if (const char* old = std::getenv("PATH")) {
    if (!path.empty()) path.push_back(':');
    path.append(old);
  }
  run.pid = fork();
  if (run.pid == 0) {
    setpgid(0, 0);  // signals sent to the test's group do not reach it
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("PATH", path.c_str(), 1);
    unsetenv("DISPLAY");
    if (inChild) inChild();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return run;
}

int WaitChild(pid_t pid, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

bool WaitForFile(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    std::error_code ec;
    if (fs::exists(path, ec)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> LeftoverTemporaries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator i(dir, ec), end; !ec && i != end; i.increment(ec))
    if (i->path().filename().string().starts_with(".tarve-")) names.push_back(i->path().string());
  return names;
}

SmallDisk::SmallDisk(int kilobytes) {
  char tmpl[] = "/tmp/tarve-disk-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return;
  path_ = tmpl;
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

void WriteFakeFfmpeg(const std::string& dir, const std::string& body) {
  const std::string path = dir + "/ffmpeg";
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}
