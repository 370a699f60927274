/*
 * Turns arbitrary bytes into terminal text in one pass: printable ASCII is copied, a byte from
 * 0x80 up is tried as the start of a UTF-8 sequence and copied whole when it passes, and whatever
 * is left becomes a hex escape.
 */
#include "data/printable.h"

#include <cstdint>

namespace {

void Escape(std::string& out, uint8_t byte) {
  static const char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

// The length of the well-formed UTF-8 sequence at text[i] that is not a
// control character, or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t i) {
  const uint8_t lead = static_cast<uint8_t>(text[i]);
  std::size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const uint8_t c = static_cast<uint8_t>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  // The smallest code each length may carry, indexed by length: E0 80 80 decodes to 0, below
  // 0x800, so this overlong form is refused.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // the C1 controls (U+0080 to U+009F)
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = c >= 0x80 ? PrintableSequence(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      Escape(out, c);
      // Only one byte is consumed, so the bytes after a bad lead are judged afresh: C3 41 gives
      // \xc3 and then A.
      ++i;
    }
  }
  return out;
}
