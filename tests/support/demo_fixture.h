// Test fixture for whole runs of the demo: the entries its start-up loads, a
// data folder with TARVE.DAT and TARVE.MOD, and a headless host that records
// the order of what the shutdown undoes.
#pragma once
#include <string>
#include <vector>

#include "data/archive_writer.h"
#include "platform/headless/headless_host.h"
#include "support/archive_fixture.h"

// "TARVE.SPR" with the built-in slot sizes (every pixel colour 1) and a
// "BOLA.3DN" of one triangle.
std::vector<uint8_t> FixtureSpriteBank();
std::vector<uint8_t> FixtureBall();
std::vector<ArchiveInput> StartupEntries();
// A short module of four silent channels.
std::vector<uint8_t> FixtureMusic();

// A temporary data folder. Without entries no TARVE.DAT is written.
class DemoDataDir {
 public:
  explicit DemoDataDir(const std::vector<ArchiveInput>* entries, bool withMusic = true);
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Logs, in order, the host calls that the start-up and the shutdown make.
class LoggingHost final : public Host {
 public:
  explicit LoggingHost(HeadlessSettings s, bool displayWorks = true) : inner_(std::move(s)), display_(displayWorks) {}
  std::vector<std::string> log;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void WaitRefresh() override { inner_.WaitRefresh(); }
  bool RefreshSincePresent() override { return inner_.RefreshSincePresent(); }
  void Present(const uint8_t* pixels, const uint8_t* palette) override { inner_.Present(pixels, palette); }
  KeyCallback SetKeyHandler(KeyCallback handler) override;
  void PumpEvents() override { inner_.PumpEvents(); }
  uint64_t ClockMicros() override { return inner_.ClockMicros(); }
  void SleepMs(uint32_t ms) override { inner_.SleepMs(ms); }
  uint32_t ClockSeed() override { return inner_.ClockSeed(); }
  bool OpenAudio(AudioCallback callback) override;
  void CloseAudio() override;
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback tick) override;
  void StopTicks() override;
  void WriteText(const std::string& text) override;

  HeadlessHost& inner() { return inner_; }
  const std::string& text() const { return inner_.Text(); }

 private:
  HeadlessHost inner_;
  bool display_;
  bool audioOpen_ = false;
  bool ticking_ = false;
  void Note(const std::string& what);
};
