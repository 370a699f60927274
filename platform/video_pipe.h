// Makes a video file of the show with ffmpeg: the refreshes of the screen
// at 70 a second, scaled to the 4:3 shape with sharp pixels (1600 x 1200,
// each pixel 5 x 6), and the sound beside them.
//
// The picture is piped to an ffmpeg that encodes it while the show runs;
// the sound goes to a wave file beside the output. Close waits for the
// encoder, then puts picture and sound together in the output file and
// removes the two passing files.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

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

  // False with a message when ffmpeg is missing or cannot be started.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return encoder_ > 0; }
  // One display refresh: 64000 pixels through a palette of 6-bit components.
  void Frame(const uint8_t* pixels, const uint8_t* palette);
  // Interleaved stereo 16-bit frames at the audio rate.
  void Audio(const int16_t* stereo, int frames);
  // False with a message when the encoder or the muxing failed.
  bool Close(std::string& error);

 private:
  std::string path_, videoPart_, audioPart_;
  pid_t encoder_ = 0;
  int pipe_ = -1;
  bool failed_ = false;
  WavWriter sound_;
  std::vector<uint8_t> rgb_;
};
