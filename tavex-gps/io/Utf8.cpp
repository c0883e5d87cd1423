#include "io/Utf8.h"

#include <cstdint>
#include <cstring>

#include "Utf8Character.h"

namespace TavexGps {

std::size_t Utf8SequenceLength(std::string_view iText) { return StandIn::DecodeUtf8Character(iText).Length; }

Utf8Decoded DecodeUtf8(std::string_view iText) {
  const StandIn::Utf8Character character = StandIn::DecodeUtf8Character(iText);
  return {character.Length, character.CodePoint};
}

bool IsUtf8Text(std::string_view iText) {
  // Eight bytes at a time while they are ASCII and not NUL, which is all of most lines.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t i = 0;
  for (std::uint64_t word = 0; i + sizeof word <= iText.size(); i += sizeof word) {
    std::memcpy(&word, iText.data() + i, sizeof word);
    // A non-ASCII byte has its high bit set already, and subtracting one sets it for NUL: 0x00
    // becomes 0xFF, but 0x41 becomes 0x40. The loop below starts again at this word and finds
    // which it was.
    if (((word | ((word - kOnes) & ~word)) & kHighBits) != 0) break;
  }
  while (i < iText.size()) {
    const auto byte = static_cast<unsigned char>(iText[i]);
    if (byte == 0) return false;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(iText.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool IsControlCharacter(std::string_view iCharacter) {
  const char32_t point = StandIn::DecodeUtf8Character(iCharacter).CodePoint;
  return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

}  // namespace TavexGps
