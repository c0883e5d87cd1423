/*
 * Checks and classifies single UTF-8 characters. The length function decodes the first sequence
 * and returns 0 for empty, cut-off or malformed text, so a caller must choose its own step past a
 * bad byte.
 */
#include "Utf8.h"

namespace TavexGps {

std::size_t Utf8SequenceLength(std::string_view iText) {
  if (iText.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(iText[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t codePoint = 0;
  // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (iText.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // The lead F4 can still pass the Unicode limit: F4 90 80 80 decodes to 0x110000.
  if (overlong || surrogate || codePoint > 0x10FFFF) return 0;
  return length;
}

// Expects one whole character, never an empty view, since the first byte is read unchecked.
bool IsControlCharacter(std::string_view iCharacter) {
  const auto lead = static_cast<unsigned char>(iCharacter[0]);
  if (iCharacter.size() == 1) return lead < 0x20 || lead == 0x7F;
  // U+0080 to U+009F are C2 80 to C2 9F.
  return iCharacter.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(iCharacter[1]) <= 0x9F;
}

}  // namespace TavexGps
