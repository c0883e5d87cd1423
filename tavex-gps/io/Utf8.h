#pragma once

#include <cstddef>
#include <string_view>

namespace TavexGps {

// What a text in UTF-8 may start with to say so; Windows editors write it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the well-formed UTF-8 sequence at the start of iText (no overlong form, no
// surrogate, nothing above U+10FFFF), or 0 when iText is empty or starts with none.
std::size_t Utf8SequenceLength(std::string_view iText);

// The same sequence with the code point it encodes: Length 0 where none starts.
struct Utf8Decoded {
  std::size_t Length = 0;
  char32_t CodePoint = 0;
};
Utf8Decoded DecodeUtf8(std::string_view iText);

// Whether iText is UTF-8 text: well-formed sequences only, and no NUL, which text files never
// hold (a file in UTF-16 read as bytes has one in every other place).
bool IsUtf8Text(std::string_view iText);

// Whether the one well-formed sequence iCharacter encodes a control character: U+0000 to U+001F
// and U+007F to U+009F.
bool IsControlCharacter(std::string_view iCharacter);

}  // namespace TavexGps
