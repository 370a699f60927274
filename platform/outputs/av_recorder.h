// What a host records of the show besides single frames: the sound as a
// wave file (DIR/audio.wav beside the recorded frames, or a file of its own)
// and a video of picture and sound. Both start at the host's time 0, so the
// sound lines up with the frames.
//
// Every output is made before the show starts (so a place that takes no file
// is known at once) and appears under its name only when whole. An output
// that fails on the way is said once (ReportOutputFailure, which also ends
// the show), given up and its files removed.
#pragma once
#include <cstdint>
#include <string>

#include "platform/outputs/video_pipe.h"
#include "platform/outputs/wav_writer.h"

struct RecordingSettings {
  std::string recordDir;  // non-empty: DIR/audio.wav
  std::string wavFile;    // non-empty: the sound alone
  std::string videoFile;  // non-empty: a video through ffmpeg
  VideoSize videoSize = VideoSize::Native;
};

class AvRecorder {
 public:
  // False with a message when an output cannot be made.
  bool Open(const RecordingSettings& settings, std::string& error);
  bool Active() const { return recordWav_.IsOpen() || wav_.IsOpen() || video_.IsOpen(); }
  bool WantsPictures() const { return video_.IsOpen(); }
  // Every frame of sound from time 0 on (silence when there is no sound).
  void Audio(const int16_t* stereo, int frames);
  // What the screen shows during one display refresh, once per refresh.
  void Refresh(const uint8_t* pixels, const uint8_t* palette);
  // Finishes every output; false when one failed (each failure said).
  bool Close();

 private:
  WavWriter recordWav_;
  WavWriter wav_;
  VideoPipe video_;
  bool failed_ = false;
  void Failed(WavWriter& w);
};
