// The recorded frames' writers (see png_queue.h).
#include "platform/outputs/png_queue.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "platform/outputs/png_writer.h"

namespace {
constexpr std::size_t FrameBytes = 320 * 200;
constexpr std::size_t PaletteBytes = 768;
constexpr int MaxWorkers = 8;
// Some 15 s of the show may wait (at most 66 MB): the show runs ahead
// through its cheap parts and the writers catch up through its dear ones,
// instead of each waiting for the other frame by frame (a few frames per
// writer left either idle for a third of the run).
constexpr std::size_t Waiting = 1024;
// The writers give way to the show's thread, which is the one every frame
// waits for; they still take every processor it leaves idle.
constexpr int WriterNiceness = 10;
}  // namespace

int PngQueue::UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

PngQueue::PngQueue(int workers) {
  if (workers <= 0) workers = std::min(UsableProcessors(), MaxWorkers);
  capacity_ = std::max(Waiting, static_cast<std::size_t>(workers));
  // Where the system gives fewer threads (or none), those that started do
  // the work; with none, Add writes each frame itself.
  try {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Run(); });
  } catch (const std::system_error&) {
  }
  // Every writer is at its own priority before the first frame comes.
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return started_ == threads_.size(); });
}

PngQueue::~PngQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool PngQueue::TakeFailure(std::string& error) {
  if (!failed_) return true;
  if (!failureSaid_) error = failure_;
  failureSaid_ = true;
  return false;
}

bool PngQueue::Add(const std::string& path, const uint8_t* pixels, const uint8_t* palette, std::string& error) {
  if (threads_.empty()) {
    if (failed_) return TakeFailure(error);
    std::string why;
    if (WriteIndexedPng(path, pixels, 320, 200, palette, &why)) return true;
    failed_ = true;
    failure_ = why;
    return TakeFailure(error);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // A full queue is waited on until half of it is written: one wake-up of
  // the show for many frames, not one for each.
  if (jobs_.size() >= capacity_) room_.wait(lock, [this] { return failed_ || jobs_.size() <= capacity_ / 2; });
  if (failed_) {
    // An earlier frame may still fail: the one said is the first missing.
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
    return TakeFailure(error);
  }
  Job job;
  if (!spare_.empty()) {
    job = std::move(spare_.back());
    spare_.pop_back();
  }
  job.sequence = nextSequence_++;
  job.path = path;
  job.pixels.assign(pixels, pixels + FrameBytes);
  job.palette.assign(palette, palette + PaletteBytes);
  jobs_.push_back(std::move(job));
  lock.unlock();
  work_.notify_one();
  return true;
}

// Keeps the frames on disk an unbroken run: a frame written after an
// earlier one failed is removed, and so are those written ahead of a frame
// that then fails.
void PngQueue::WrittenOrFailed(const Job& job, bool ok, const std::string& error) {
  writing_.erase(job.sequence);
  if (!ok && (!failed_ || job.sequence < failedSequence_)) {
    // The earliest failed frame is the one said.
    failed_ = true;
    failedSequence_ = job.sequence;
    failure_ = error;
    for (auto i = ahead_.upper_bound(job.sequence); i != ahead_.end(); i = ahead_.erase(i)) unlink(i->second.c_str());
    room_.notify_all();
  } else if (ok && failed_ && job.sequence > failedSequence_) {
    unlink(job.path.c_str());
  } else if (ok && !writing_.empty() && *writing_.begin() < job.sequence) {
    ahead_.emplace(job.sequence, job.path);
  }
  // Frames no earlier write can fail any more are settled.
  const uint64_t oldest = writing_.empty() ? UINT64_MAX : *writing_.begin();
  while (!ahead_.empty() && ahead_.begin()->first < oldest) ahead_.erase(ahead_.begin());
}

bool PngQueue::Finish(std::string& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
  return TakeFailure(error);
}

void PngQueue::Run() {
  // Per thread on Linux; where it is refused the writer keeps the show's
  // priority, which costs time only.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + WriterNiceness);
  std::unique_lock<std::mutex> lock(mutex_);
  ++started_;
  idle_.notify_all();
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // After a failure, the frames handed over later are not written.
    const bool write = !failed_ || job.sequence < failedSequence_;
    ++busy_;
    if (write) writing_.insert(job.sequence);
    const bool roomMade = jobs_.size() <= capacity_ / 2;
    lock.unlock();
    if (roomMade) room_.notify_one();
    std::string error;
    const bool ok = !write || WriteIndexedPng(job.path, job.pixels.data(), 320, 200, job.palette.data(), &error);
    lock.lock();
    --busy_;
    if (write) WrittenOrFailed(job, ok, error);
    spare_.push_back(std::move(job));
    if (jobs_.empty() && busy_ == 0) idle_.notify_all();
  }
}
