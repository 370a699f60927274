#include "support/demo_fixture.h"

#include <filesystem>

#include "control/timer.h"
#include "data/archive.h"
#include "support/module_fixture.h"
#include "video/sprite.h"

namespace {
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> FixtureSpriteBank() {
  std::vector<uint8_t> out = Bytes("SPR");
  for (int i = 0; i < 256; ++i) {
    out.push_back(static_cast<uint8_t>(i / 4));
    out.push_back(static_cast<uint8_t>(i / 4));
    out.push_back(static_cast<uint8_t>(i / 4));
  }
  for (int slot = 1; slot <= 32; ++slot)
    out.insert(out.end(), std::size_t{BuiltInSpriteSizes[slot].width} * BuiltInSpriteSizes[slot].height, 1);
  return out;
}

std::vector<uint8_t> FixtureBall() {
  std::vector<uint8_t> out = Bytes("3DN");
  Put16(out, 1);  // one mesh
  Put16(out, 3);  // vertices
  Put16(out, 1);  // faces
  const int32_t corners[3][3] = {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
  for (const auto& c : corners) {
    for (int32_t v : c) Put32(out, v);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, -65536);
    out.push_back(0);
    out.push_back(0);
  }
  Put32(out, 0);  // texture handle, not read
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 2);
  out.insert(out.end(), 6, 0);
  return out;
}

std::vector<ArchiveInput> StartupEntries() {
  return {{"TARVE.SPR", FixtureSpriteBank()}, {"BOLA.3DN", FixtureBall()}};
}

std::vector<uint8_t> FixtureMusic() {
  FixtureModule m(4);
  m.add_pattern();
  m.orders = {0};
  return BuildModule(m);
}

DemoDataDir::DemoDataDir(const std::vector<ArchiveInput>* entries, bool withMusic) {
  const std::filesystem::path dir = dir_.path();
  if (entries) WriteFile((dir / "TARVE.DAT").string(), BuildArchive(*entries));
  if (withMusic) WriteFile((dir / "TARVE.MOD").string(), FixtureMusic());
}

void LoggingHost::Note(const std::string& what) {
  // Each entry also tells what was still standing at that moment.
  std::string s = what;
  if (ArchiveIsOpen()) s += " +archive";
  if (TimerInstalled()) s += " +timer";
  if (KeyboardInstalled()) s += " +keyboard";
  log.push_back(s);
}

bool LoggingHost::OpenDisplay() {
  if (!display_) return false;
  if (!inner_.DisplayOpen()) Note("display open");
  return inner_.OpenDisplay();
}

void LoggingHost::CloseDisplay() {
  Note("display close");
  inner_.CloseDisplay();
}

KeyCallback LoggingHost::SetKeyHandler(KeyCallback handler) {
  Note(handler ? "keys on" : "keys off");
  return inner_.SetKeyHandler(handler);
}

bool LoggingHost::OpenAudio(AudioCallback callback) {
  Note("sound on");
  audioOpen_ = inner_.OpenAudio(callback);
  return audioOpen_;
}

void LoggingHost::CloseAudio() {
  if (audioOpen_) Note("sound off");
  audioOpen_ = false;
  inner_.CloseAudio();
}

void LoggingHost::StartTicks(TickCallback tick) {
  Note("sound on");
  ticking_ = true;
  inner_.StartTicks(tick);
}

void LoggingHost::StopTicks() {
  if (ticking_) Note("sound off");
  ticking_ = false;
  inner_.StopTicks();
}

void LoggingHost::WriteText(const std::string& text) {
  Note("text");
  inner_.WriteText(text);
}
