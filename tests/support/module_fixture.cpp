// Writes the fixture modules (see module_fixture.h).
#include "support/module_fixture.h"

#include <cstring>
#include <fstream>

namespace {
// Stores the high byte first: 428 (0x01AC) becomes 01 AC.
void PutBig(std::vector<uint8_t>& out, std::size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
}  // namespace

std::vector<uint8_t> BuildModule(const FixtureModule& m) {
  const bool old = m.tag.empty();
  const int samples = old ? 15 : 31;
  const std::size_t headerEnd = 20 + samples * 30;
  // With 31 samples the header ends at 20 + 31 * 30 = 950 and the patterns begin at 950 + 2 + 128
  // + 4 = 1084; the old form has no tag and begins them at 600.
  const std::size_t patternOffset = headerEnd + 2 + 128 + (old ? 0 : 4);
  const std::size_t patternBytes = 64u * m.channels * 4;
  const std::size_t sampleBytes = 2u * m.sampleWords;
  // The zero fill supplies all fields not written below, such as the names and lengths of the
  // unused samples.
  std::vector<uint8_t> out(patternOffset + m.patterns.size() * patternBytes + sampleBytes, 0);

  std::memcpy(out.data(), "fixture", 7);
  const std::size_t s1 = 20;  // sample 1 header
  std::memcpy(out.data() + s1, "square", 6);
  PutBig(out, s1 + 22, m.sampleWords);
  out[s1 + 24] = 0;
  out[s1 + 25] = m.sampleVolume;
  PutBig(out, s1 + 26, 0);             // loop start
  PutBig(out, s1 + 28, m.sampleWords);  // loop length: the whole sample
  for (int s = 1; s < samples; s++) PutBig(out, 20 + s * 30 + 28, 1);

  out[headerEnd] = static_cast<uint8_t>(m.orders.size());
  out[headerEnd + 1] = m.restart;
  for (std::size_t i = 0; i < m.orders.size() && i < 128; i++) out[headerEnd + 2 + i] = m.orders[i];
  // 1080 is 950 + 2 + 128, just past the order table. Four bytes are copied, so a tag must not be
  // shorter.
  if (!old) std::memcpy(out.data() + 1080, m.tag.data(), 4);

  std::size_t at = patternOffset;
  for (const FixturePattern& p : m.patterns)
    for (const ModuleCell& c : p.cells) {
      // The sample number is split over two bytes: its high nibble shares byte 0 with the top of
      // the period, its low nibble shares byte 2 with the command. Sample 1 at period 428 without
      // effect gives 01 AC 10 00.
      out[at] = static_cast<uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F));
      out[at + 1] = static_cast<uint8_t>(c.period);
      out[at + 2] = static_cast<uint8_t>(((c.sample & 0x0F) << 4) | (c.command & 0x0F));
      out[at + 3] = c.parameter;
      at += 4;
    }
  for (std::size_t i = 0; i < sampleBytes; i++) {
    // Sixteen bytes at the negative level, then sixteen at the positive one, make one wave of 32
    // bytes.
    const int8_t v = (i / 16) % 2 ? m.sampleLevel : static_cast<int8_t>(-m.sampleLevel);
    out[at + i] = static_cast<uint8_t>(v);
  }
  return out;
}

ModuleCell Note(uint16_t period) { return NoteWithEffect(period, 0, 0); }

ModuleCell Effect(uint8_t command, uint8_t parameter) {
  ModuleCell c;
  c.command = command;
  c.parameter = parameter;
  return c;
}

ModuleCell NoteWithEffect(uint16_t period, uint8_t command, uint8_t parameter) {
  ModuleCell c = Effect(command, parameter);
  c.period = period;
  c.sample = 1;
  return c;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
