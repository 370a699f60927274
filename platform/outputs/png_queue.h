// Writes the recorded frames (indexed PNGs) on worker threads, so that the
// show goes on while earlier frames are compressed. Each frame is copied
// when it is handed over; its file is named by the caller, in the show's
// order, and is the same file, byte for byte, that WriteIndexedPng makes.
//
// The writers run at a lower priority than the thread that made the queue
// (the show's), so that the show, which every frame waits for, is never kept
// from a processor by them. Up to about 1,000 frames wait (some 66 MB), so
// that the show runs ahead through its cheap parts and the writers catch up
// through its dear ones; Add then waits until half of them are written, so
// the memory held stays bounded however slow the disk is. The first frame
// that cannot be written stops the queue: the frames handed over after it
// are not written, and those other workers wrote after it are removed, so
// the files written are an unbroken run from the first frame. Add takes no
// more, and the failure's message, naming the first frame missing, comes
// back once, from Add or Finish, when the workers are done.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class PngQueue {
 public:
  // workers <= 0: one per processor this program may run on, at most 8.
  explicit PngQueue(int workers = 0);
  ~PngQueue();
  PngQueue(const PngQueue&) = delete;
  PngQueue& operator=(const PngQueue&) = delete;

  // Hands over a 320x200 frame and its 6-bit palette to be written to path.
  // False with the message of the first failed frame (only once: later
  // calls return false with an empty message).
  bool Add(const std::string& path, const uint8_t* pixels, const uint8_t* palette, std::string& error);
  // Waits until every frame handed over is written; false as Add.
  bool Finish(std::string& error);
  // The threads that started (0 where the system gave none: Add then writes
  // each frame on the calling thread).
  int Workers() const { return static_cast<int>(threads_.size()); }

  // The processors this program may run on (its affinity), at least 1.
  static int UsableProcessors();

 private:
  struct Job {
    uint64_t sequence = 0;
    std::string path;
    std::vector<uint8_t> pixels, palette;
  };
  std::mutex mutex_;
  std::condition_variable work_, room_, idle_;
  std::deque<Job> jobs_;
  std::vector<Job> spare_;  // buffers of written frames, used again
  std::vector<std::thread> threads_;
  std::size_t capacity_ = 0;
  int busy_ = 0;
  std::size_t started_ = 0;  // writers running
  uint64_t nextSequence_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  uint64_t failedSequence_ = 0;
  std::string failure_;
  bool failureSaid_ = false;
  std::set<uint64_t> writing_;                // frames workers write now
  std::map<uint64_t, std::string> ahead_;     // written while an earlier one was still writing
  void WrittenOrFailed(const Job& job, bool ok, const std::string& error);
  void Run();
  bool TakeFailure(std::string& error);
};
