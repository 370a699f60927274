// A file that appears under its final name only when it is whole: it is
// written under a fresh temporary name in the same folder (created there
// exclusively, so never through a name or a symbolic link that someone else
// put in place), and renamed over the final name by Commit. A file that is
// discarded, or never committed, is removed.
//
// Only a regular file or a missing name is replaced that way. A character
// device or a FIFO (a pipe given by name), and a standard stream named
// through its link (/dev/stdout, /dev/fd/2), are written directly, as they
// come: nothing there can be replaced or left half-made. Anything else (a
// block device, a socket, a FIFO no program reads) is refused by Open.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file beside path (or opens a device, FIFO or
  // standard stream); false with a message when the folder does not take
  // it, or the file named is not one that can be written.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return !temp_.empty() || direct_; }
  // Written directly, not through a temporary file: nothing can be written
  // again at an earlier offset (WriteAt fails), and TempPath is empty.
  bool Direct() const { return direct_; }
  // The stream of the temporary file (nullptr after CloseStream).
  std::FILE* Stream() const { return file_; }
  // Appends bytes; false (and the file failed from then on) when they could
  // not all be written.
  bool Write(const void* data, std::size_t bytes);
  // Writes bytes at an offset already written (a header filled in at the end).
  bool WriteAt(uint64_t offset, const void* data, std::size_t bytes);
  // Marks the file failed with the reason of the last system error.
  void MarkFailed();
  bool Failed() const { return failed_; }
  // Flushes and closes the stream, keeping the temporary file for another
  // program to write or read (see TempPath); false when that failed.
  bool CloseStream();
  // Closes the stream, then renames the temporary file to the final name.
  // False with a message (the temporary file removed) when any write, the
  // close or the rename failed.
  bool Commit(std::string& error);
  // Removes the temporary file.
  void Discard();

  const std::string& Path() const { return path_; }
  const std::string& TempPath() const { return temp_; }
  // "cannot write PATH: reason" for the first failure seen.
  std::string FailureText() const;

 private:
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool direct_ = false;
  int error_ = 0;    // errno of the first failure
  int noted_ = -1;   // the temporary's slot among the leftovers
  bool OpenDirect(const std::string& path, const struct stat& st, int stream, std::string& error);
};

// The temporary name OutputFile uses for path, with the given tag as its
// random part. It ends with the final name (shortened at its start where the
// whole would pass the system's limit on a name), so it keeps its ending.
std::string TemporaryNameFor(const std::string& path, const std::string& tag);
// For tests that plant files at the temporary names: the tags the next
// Opens try first, in order, before random ones.
void SetNextTemporaryTags(std::vector<std::string> tags);
