#include "io/Utf8.h"

#include "Utf8Character.h"

namespace TavexGps {

std::size_t Utf8SequenceLength(std::string_view iText) { return StandIn::DecodeUtf8Character(iText).Length; }

bool IsControlCharacter(std::string_view iCharacter) {
  const char32_t point = StandIn::DecodeUtf8Character(iCharacter).CodePoint;
  return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

}  // namespace TavexGps
