#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "LoadedWord.h"

namespace TavexGps {

// The lines of a property listing as the program prints them: lower-case hexadecimal, one blank
// between tokens, ids as given.
void AppendObjectLine(std::string& oText, std::string_view iId);
void AppendGroupLine(std::string& oText, std::string_view iGroup, std::span<const std::uint8_t> iOctets);
// The octets of a group line alone, "84 01 ff".
void AppendOctets(std::string& oText, std::span<const std::uint8_t> iOctets);

// Two lower-case hexadecimal digits: appended, or written at oText, returning their end.
void AppendHexOctet(std::string& oText, std::uint8_t iOctet);
char* PutHexOctet(char* oText, std::uint8_t iOctet);
// iText written at oText, which has room for it; returns its end. For lines put together in place.
inline char* PutText(char* oText, std::string_view iText) { return StandIn::Copied(oText, iText); }

}  // namespace TavexGps
