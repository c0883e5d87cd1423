#pragma once

#include <cstddef>
#include <string_view>

namespace StandIn {

// One character of UTF-8 text: how many bytes encode it, 0 where no well-formed sequence starts,
// and the code point it stands for.
struct Utf8Character {
  std::size_t Length = 0;
  char32_t CodePoint = 0;
};

// The character at the start of iText, if a well-formed UTF-8 sequence starts there: no overlong
// form, no surrogate, nothing above U+10FFFF. Inline, as the XML writer asks this for every
// character it writes.
constexpr Utf8Character DecodeUtf8Character(std::string_view iText) {
  if (iText.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(iText[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  Utf8Character character;
  if (lead >= 0xC2 && lead <= 0xDF) {
    character = {2, lead & 0x1Fu};
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    character = {3, lead & 0x0Fu};
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    character = {4, lead & 0x07u};
  } else {
    return {};
  }
  if (iText.size() < character.Length) return {};
  for (std::size_t i = 1; i < character.Length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return {};
    character.CodePoint = (character.CodePoint << 6) | (byte(i) & 0x3Fu);
  }
  const char32_t point = character.CodePoint;
  const bool overlong = (character.Length == 3 && point < 0x800) || (character.Length == 4 && point < 0x10000);
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (overlong || surrogate || point > 0x10FFFF) return {};
  return character;
}

static_assert(DecodeUtf8Character("\xC3\xA9").CodePoint == 0xE9);
static_assert(DecodeUtf8Character("\xE0\x80\x80").Length == 0, "overlong");
static_assert(DecodeUtf8Character("\xED\xA0\x80").Length == 0, "surrogate");
static_assert(DecodeUtf8Character("\xF4\x90\x80\x80").Length == 0, "above U+10FFFF");

}  // namespace StandIn
