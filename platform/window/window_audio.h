// The window host's sound: an audio device that pulls the sound from its own
// thread, and the clock that goes on when the device stops asking.
//
// The sound system's timer ticks come from the frames rendered (one tick per
// AudioRate / TickRate), so a device that stops asking for sound (a stalled
// sound server) would stop the part clock while the picture runs on. A
// watch thread compares the frames rendered with the frames due by the
// system clock since the device first asked for sound (a sound server may
// take a second to start: the music starts when it does, within
// startWaitMs). When the device has not asked for stallMs and the sound has
// fallen more than stallMs behind, the watch renders the difference itself
// (not heard), so the clock goes on stallMs late; when the device asks again
// it takes over. A device that keeps asking, only slower than real time (as
// SDL's dummy driver does), is followed until it is slowLagMs behind. Opening
// a device whose server does not answer is given up after openWaitMs.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/host.h"

// A device that asks for interleaved stereo 16-bit frames at AudioRate.
class AudioDevice {
 public:
  using Ask = std::function<void(int16_t* stereo, int frames)>;
  virtual ~AudioDevice() = default;
  // Opens the device, not yet asking; false when there is none. May block
  // for long (a sound server that does not answer).
  virtual bool Open(Ask ask) = 0;
  // From now on the device calls ask, on a thread of its own.
  virtual void Start() = 0;
  // Stops the asking (no call of ask is running when it returns) and closes.
  virtual void Close() = 0;
};

// SDL's default output device.
std::shared_ptr<AudioDevice> MakeSdlAudioDevice();

struct AudioTiming {
  int openWaitMs = 2000;   // the longest wait for the device to open
  int stallMs = 250;       // how far a device that stopped asking may fall behind the system clock
  int startWaitMs = 2000;  // the longest wait for the device's first ask
  int slowLagMs = 2000;    // how far a device that keeps asking may fall behind
};

class WindowAudio {
 public:
  using MakeDevice = std::function<std::shared_ptr<AudioDevice>()>;
  WindowAudio(MakeDevice makeDevice, AudioTiming timing);
  ~WindowAudio() { Close(); }
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;

  // False when no device opens in time (said on standard error) or one is
  // open already.
  bool Open(AudioCallback callback);
  // Whether a device opens (within the same wait; a device that does not
  // answer is said on standard error and is not tried again). The device is
  // closed again.
  bool DeviceFound();
  void Close();
  // While locked nothing is rendered, by the device or by the watch.
  void Lock() { render_.lock(); }
  void Unlock() { render_.unlock(); }
  // True once the watch has rendered in the device's place.
  bool FellBack() const { return fellBack_; }
  // A device whose opening was given up has not returned yet.
  bool OpeningPending() const;

 private:
  struct Opening;
  MakeDevice makeDevice_;
  AudioTiming timing_;
  std::shared_ptr<AudioDevice> device_;
  std::shared_ptr<Opening> pending_;  // the last opening given up
  AudioCallback audio_ = nullptr;
  std::mutex render_;
  uint64_t rendered_ = 0;  // frames rendered since the start, under render_
  bool asked_ = false;     // the device has asked once, under render_
  std::chrono::steady_clock::time_point opened_;   // the device started, under render_
  std::chrono::steady_clock::time_point start_;    // its first ask: the sound's time 0, under render_
  std::chrono::steady_clock::time_point lastAsk_;  // under render_
  std::thread watch_;
  std::mutex watchLock_;
  std::condition_variable watchWake_;
  bool watching_ = false;
  std::atomic<bool> fellBack_{false};
  enum class OpenResult { Opened, None, TimedOut };
  // Opens the device on a thread of its own and waits at most openWaitMs;
  // given up, the thread closes the device itself once its Open returns.
  OpenResult OpenInTime(const std::shared_ptr<AudioDevice>& device, AudioDevice::Ask ask);
  void SayNoAnswer() const;
  void Render(int16_t* stereo, int frames);  // the device's ask
  void Watch();
};
