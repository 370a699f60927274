// The sound and video outputs of a host (see av_recorder.h).
#include "platform/av_recorder.h"

#include <filesystem>

#include "platform/host.h"

bool AvRecorder::Open(const RecordingSettings& s, std::string& error) {
  std::string ignored;
  // An earlier recording is ended first, and its failure is dropped so that `error` speaks only of
  // this opening.
  Close(ignored);
  if (!s.recordDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(s.recordDir, ec);
    recordPath_ = s.recordDir + "/audio.wav";
    if (!recordWav_.Open(recordPath_, AudioRate, 2)) {
      error = "cannot write " + recordPath_;
      return false;
    }
  }
  if (!s.wavFile.empty()) {
    wavPath_ = s.wavFile;
    if (!wav_.Open(wavPath_, AudioRate, 2)) {
      error = "cannot write " + wavPath_;
      // Ends the audio.wav opened above, if there is one, so that a failed Open leaves no output
      // running.
      Close(ignored);
      return false;
    }
  }
  if (!s.videoFile.empty() && !video_.Open(s.videoFile, error)) {
    Close(ignored);
    return false;
  }
  return true;
}

void AvRecorder::Audio(const int16_t* stereo, int frames) {
  // A negative count would turn into a huge one in the casts to uint32_t below.
  if (frames <= 0) return;
  recordWav_.Write(stereo, static_cast<uint32_t>(frames));
  wav_.Write(stereo, static_cast<uint32_t>(frames));
  video_.Audio(stereo, frames);
}

void AvRecorder::Refresh(const uint8_t* pixels, const uint8_t* palette) {
  video_.Frame(pixels, palette);
}

// Goes on after a failure so that each open output is still ended. When several fail, `error`
// keeps the last message, such as the video's over a WAV file's.
bool AvRecorder::Close(std::string& error) {
  bool ok = true;
  if (recordWav_.IsOpen() && !recordWav_.Close()) {
    ok = false;
    error = "cannot write " + recordPath_;
  }
  if (wav_.IsOpen() && !wav_.Close()) {
    ok = false;
    error = "cannot write " + wavPath_;
  }
  std::string videoError;
  if (!video_.Close(videoError)) {
    ok = false;
    error = videoError;
  }
  return ok;
}
