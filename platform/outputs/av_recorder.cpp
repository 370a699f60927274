// The sound and video outputs of a host (see av_recorder.h).
#include "platform/outputs/av_recorder.h"

#include <filesystem>

#include "platform/early_end.h"
#include "platform/host.h"

bool AvRecorder::Open(const RecordingSettings& s, std::string& error) {
  // Finishes whatever an earlier Open left running; only then is its failure forgotten.
  Close();
  failed_ = false;
  if (!s.recordDir.empty()) {
    std::error_code ec;
    // The error code is not looked at: if the folder is missing, opening the wave file in it fails
    // and gives the message.
    std::filesystem::create_directories(s.recordDir, ec);
    if (!recordWav_.Open((std::filesystem::path(s.recordDir) / "audio.wav").string(), AudioRate, 2, error))
      return false;
  }
  if (!s.wavFile.empty() && !wav_.Open(s.wavFile, AudioRate, 2, error)) {
    // A failed Open takes back the wave files it had already begun.
    recordWav_.Discard();
    return false;
  }
  if (!s.videoFile.empty() && !video_.Open(s.videoFile, s.videoSize, error)) {
    recordWav_.Discard();
    wav_.Discard();
    return false;
  }
  return true;
}

void AvRecorder::Failed(WavWriter& w) {
  // Remembered until Close, because the discarded writer is no longer there to report it.
  failed_ = true;
  ReportOutputFailure(w.FailureText());
  w.Discard();
}

void AvRecorder::Audio(const int16_t* stereo, int frames) {
  if (frames <= 0) return;
  // Each output is tried on its own, so one that fails does not keep this sound from the others.
  if (recordWav_.IsOpen() && !recordWav_.Write(stereo, static_cast<uint32_t>(frames))) Failed(recordWav_);
  if (wav_.IsOpen() && !wav_.Write(stereo, static_cast<uint32_t>(frames))) Failed(wav_);
  if (video_.IsOpen() && !video_.Audio(stereo, frames)) {
    failed_ = true;
    ReportOutputFailure(video_.Error());
  }
}

void AvRecorder::Refresh(const uint8_t* pixels, const uint8_t* palette) {
  if (video_.IsOpen() && !video_.Frame(pixels, palette)) {
    failed_ = true;
    ReportOutputFailure(video_.Error());
  }
}

bool AvRecorder::Close() {
  // Starts from failures met during the show, then adds those of finishing.
  bool ok = !failed_;
  std::string error;
  for (WavWriter* w : {&recordWav_, &wav_}) {
    if (w->IsOpen() && !w->Close(error)) {
      ok = false;
      ReportOutputFailure(error);
    }
  }
  if (!video_.Close(error)) {
    ok = false;
    ReportOutputFailure(error);
  }
  failed_ = false;
  return ok;
}
