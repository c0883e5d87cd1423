/*
 * Appends listing lines to the caller's string: an object line, or a group line where each octet
 * follows a space as two lowercase hex digits.
 */
#include "ListingFormat.h"

namespace TavexGps {

void AppendObjectLine(std::string& oText, std::string_view iId) {
  oText.append("object ");
  oText.append(iId);
  oText.push_back('\n');
}

void AppendGroupLine(std::string& oText, std::string_view iGroup, std::span<const std::uint8_t> iOctets) {
  oText.append(iGroup);
  for (const std::uint8_t octet : iOctets) {
    oText.push_back(' ');
    AppendHexOctet(oText, octet);
  }
  oText.push_back('\n');
}

void AppendHexOctet(std::string& oText, std::uint8_t iOctet) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // The high nibble comes first: 0x3F picks indexes 3 and 15, giving "3f".
  const char pair[2] = {kDigits[iOctet >> 4], kDigits[iOctet & 0x0F]};
  oText.append(pair, 2);
}

}  // namespace TavexGps
