// Makes a video file of the show with ffmpeg: the refreshes of the screen
// at 70 a second, scaled to the 4:3 shape with sharp pixels (1600 x 1200,
// each pixel 5 x 6), and the sound beside them.
//
// The picture is piped to an ffmpeg that encodes it while the show runs;
// the sound goes to a wave file beside the output. Close waits for the
// encoder, then puts picture and sound together in the output file and
// removes the two passing files. Every file is made under a temporary name
// of our own (OutputFile) and handed to ffmpeg as a file, never as an option
// or a protocol; the output appears under its name only when whole.
//
// No wait on ffmpeg is endless: a write to the encoder that makes no
// progress for StallLimitMs, or an ffmpeg that does not end FinishLimitMs
// after its input did, is killed, and the video fails with a message.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/output_file.h"
#include "platform/wav_writer.h"

class VideoPipe {
 public:
  static constexpr int Width = 1600;
  static constexpr int Height = 1200;

  VideoPipe() = default;
  ~VideoPipe();
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // True when an ffmpeg program is found on the search path.
  static bool FfmpegInstalled();
  // The bounds of the waits on ffmpeg (defaults 20 s and 120 s).
  static void SetWaitLimits(int stallLimitMs, int finishLimitMs);

  // False with a message when ffmpeg is missing or cannot be started, or
  // the output's folder takes no file.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return encoder_ > 0; }
  // One display refresh: 64000 pixels through a palette of 6-bit
  // components. False with a message (Error) when the encoder takes no
  // more: the video is then given up, its files removed.
  bool Frame(const uint8_t* pixels, const uint8_t* palette);
  // Interleaved stereo 16-bit frames at the audio rate; false as Frame.
  bool Audio(const int16_t* stereo, int frames);
  // False with a message when the encoder or the muxing failed; no file is
  // left but a whole video.
  bool Close(std::string& error);
  const std::string& Error() const { return error_; }

 private:
  std::string path_, error_;
  pid_t encoder_ = 0;
  int pipe_ = -1;
  OutputFile final_, picture_;
  WavWriter sound_;
  std::vector<uint8_t> rgb_;
  void GiveUp(const std::string& why);
};
