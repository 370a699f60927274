// Makes a video file of the show with ffmpeg: the refreshes of the screen
// at 70 a second and the sound beside them. Two sizes (see video_frames.h):
// native, the 320 x 200 screen with every pixel's own colour (4:4:4), shown
// at 4:3 by its pixel aspect; and sharp, 1600 x 1200 with each pixel 5 x 6.
//
// The picture goes through a pipe to an ffmpeg that encodes it while the
// show runs; a worker thread turns the frames into the encoder's planes and
// writes them, so the show waits only when the encoder falls behind. The
// sound goes through a pipe to a second ffmpeg that encodes it at the same
// time. Close waits for both, then copies picture and sound into the output
// file and removes the two passing files. Every file is made under a
// temporary name of our own (OutputFile) and handed to ffmpeg as a file,
// never as an option or a protocol; the output appears under its name only
// when whole.
//
// No wait on ffmpeg is endless: a write to an encoder that makes no
// progress for StallLimitMs, or an ffmpeg that does not end FinishLimitMs
// after its input did, is killed, and the video fails with a message.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/outputs/output_file.h"

enum class VideoSize { Native, Sharp };

// The container ffmpeg is to write for the video's name, by its ending (in
// any case): "mp4" for .mp4, .m4v and .mov, "matroska" for .mkv; empty for
// any other name, which is refused before the show.
std::string VideoContainerFor(const std::string& path);

class VideoPipe {
 public:
  static constexpr int SharpWidth = 1600;
  static constexpr int SharpHeight = 1200;

  VideoPipe() = default;
  ~VideoPipe();
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // True when an ffmpeg program is found on the search path.
  static bool FfmpegInstalled();
  // The bounds of the waits on ffmpeg (defaults 20 s and 120 s).
  static void SetWaitLimits(int stallLimitMs, int finishLimitMs);

  // False with a message when the name has no ending of a container
  // (VideoContainerFor) or names a device or a FIFO, ffmpeg is missing or
  // cannot be started, or the output's folder takes no file.
  bool Open(const std::string& path, std::string& error) { return Open(path, VideoSize::Native, error); }
  bool Open(const std::string& path, VideoSize size, std::string& error);
  bool IsOpen() const { return encoder_ > 0; }
  // One display refresh: 64000 pixels through a palette of 6-bit
  // components, copied and handed to the worker. False with a message
  // (Error) when the encoder takes no more: the video is then given up,
  // its files removed.
  bool Frame(const uint8_t* pixels, const uint8_t* palette);
  // Interleaved stereo 16-bit frames at the audio rate; false as Frame.
  bool Audio(const int16_t* stereo, int frames);
  // False with a message when the encoder or the muxing failed; no file is
  // left but a whole video.
  bool Close(std::string& error);
  const std::string& Error() const { return error_; }

 private:
  struct Refresh {
    std::vector<uint8_t> pixels, palette;
  };
  std::string path_, error_, container_;
  int errors_ = -1;  // what the encoders said (a file in memory)
  VideoSize size_ = VideoSize::Native;
  pid_t encoder_ = 0, soundEncoder_ = 0;
  int pipe_ = -1, soundPipe_ = -1;
  OutputFile final_, picture_, sound_;
  // The worker and what it shares with the show's thread.
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<Refresh> waiting_;
  std::vector<Refresh> spare_;
  bool closing_ = false;
  std::atomic<bool> stop_{false};
  bool workerFailed_ = false;
  std::string workerError_;
  void Work();
  bool StopWorker();  // false when the worker failed (workerError_)
  void GiveUp(const std::string& why);
  // The message with the last line ffmpeg said, when it said one.
  std::string WithCause(const std::string& what) const;
};
