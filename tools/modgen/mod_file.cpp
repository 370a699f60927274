// Writing the ProTracker-family module image (see mod_file.h).
#include "mod_file.h"

#include <algorithm>
#include <stdexcept>

namespace modgen {

// Turns a composed module into the bytes of its file. WriteModule appends title, sample headers,
// order list, tag, pattern cells and sample data to one vector, so the order of its calls is the
// file layout. The helpers append at the end of that vector and keep no state. Bad input throws
// std::invalid_argument, so a caller never receives a partial image.
const std::array<uint16_t, 36> NotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

namespace {

// Longer text is cut at width with no terminating zero; shorter text is padded with zeros.
void PutText(std::vector<uint8_t>& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; i++) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void CheckSample(const ModSample& s, int slot) {
  const std::string where = "sample " + std::to_string(slot + 1);
  // Lengths are stored in 16-bit words, so an odd byte count could not be represented.
  if (s.data.size() % 2 != 0 || s.data.size() > MaxSampleBytes) throw std::invalid_argument(where + ": bad length");
  if (s.volume > 64 || s.finetune < -8 || s.finetune > 7) throw std::invalid_argument(where + ": bad volume or finetune");
  // A loopLength of zero means a one-shot, whose loopStart is ignored.
  if (s.loopLength != 0) {
    if (s.loopStart % 2 != 0 || s.loopLength % 2 != 0 || s.loopLength < 4 ||
        s.loopStart + s.loopLength > s.data.size())
      throw std::invalid_argument(where + ": bad loop");
  }
}

// The sample number is split across bytes 0 and 2: sample 23, period 428, effect 8 gives 11 AC 78
// in hex, then the parameter.
void PutCell(std::vector<uint8_t>& out, const ModCell& c) {
  if (c.sample > SampleSlots || c.period > 0xFFF || c.effect > 15) throw std::invalid_argument("bad cell");
  out.push_back(static_cast<uint8_t>((c.sample & 0xF0) | (c.period >> 8)));
  out.push_back(static_cast<uint8_t>(c.period & 0xFF));
  out.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
  out.push_back(c.param);
}

}  // namespace

// Counts below ten keep a leading zero, and 14 gives "14CH".
std::string ChannelTag(int channels) {
  if (channels == 4) return "M.K.";
  if (channels < 1 || channels > 99) throw std::invalid_argument("bad channel count");
  std::string tag = "00CH";
  tag[0] = static_cast<char>('0' + channels / 10);
  tag[1] = static_cast<char>('0' + channels % 10);
  return tag;
}

std::vector<uint8_t> WriteModule(const ModModule& module) {
  if (module.orders.empty() || module.orders.size() > OrderSlots) throw std::invalid_argument("bad song length");
  // Orders 0, 2, 1 give three patterns. Patterns above the highest one ordered are not written.
  // The empty check must come first, since max_element would return end().
  const int patternCount = *std::max_element(module.orders.begin(), module.orders.end()) + 1;
  if (patternCount > static_cast<int>(module.patterns.size())) throw std::invalid_argument("order names a missing pattern");
  const std::string tag = ChannelTag(module.channels);

  std::vector<uint8_t> out;
  PutText(out, module.title, 20);
  for (int i = 0; i < SampleSlots; i++) {
    const ModSample& s = module.samples[i];
    CheckSample(s, i);
    PutText(out, s.name, 22);
    PutWord(out, static_cast<uint32_t>(s.data.size() / 2));
    // Two's complement in the low nibble: -1 is stored as 15.
    out.push_back(static_cast<uint8_t>(s.finetune & 0x0F));
    out.push_back(s.volume);
    PutWord(out, s.loopLength ? s.loopStart / 2 : 0);
    // A one-shot is marked by a loop length of one word, not zero.
    PutWord(out, s.loopLength ? s.loopLength / 2 : 1);
  }
  out.push_back(static_cast<uint8_t>(module.orders.size()));
  out.push_back(module.restart);
  for (int i = 0; i < OrderSlots; i++) out.push_back(i < static_cast<int>(module.orders.size()) ? module.orders[i] : 0);
  PutText(out, tag, 4);

  for (int p = 0; p < patternCount; p++) {
    const ModPattern& pattern = module.patterns[p];
    if (pattern.channels != module.channels) throw std::invalid_argument("pattern channel count");
    for (int row = 0; row < PatternRows; row++)
      for (int ch = 0; ch < module.channels; ch++) PutCell(out, pattern.at(row, ch));
  }
  // Data follows in slot order without separators; a reader finds each sample by summing the
  // header lengths.
  for (const ModSample& s : module.samples)
    for (int8_t v : s.data) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace modgen
