#include "listing/ListingFormat.h"

namespace TavexGps {

void AppendObjectLine(std::string& oText, std::string_view iId) {
  oText.append("object ");
  oText.append(iId);
  oText.push_back('\n');
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Each octet with a blank before it, from oOut on; returns where the text ends.
char* WriteOctets(char* oOut, std::span<const std::uint8_t> iOctets) {
  for (const std::uint8_t octet : iOctets) {
    *oOut++ = ' ';
    *oOut++ = kHexDigits[octet >> 4];
    *oOut++ = kHexDigits[octet & 0x0F];
  }
  return oOut;
}

}  // namespace

void AppendGroupLine(std::string& oText, std::string_view iGroup, std::span<const std::uint8_t> iOctets) {
  // Sized once and filled in place: a load prints one such line for every element it reads.
  const std::size_t start = oText.size();
  oText.resize(start + iGroup.size() + 3 * iOctets.size() + 1);
  char* out = iGroup.copy(oText.data() + start, iGroup.size()) + oText.data() + start;
  *WriteOctets(out, iOctets) = '\n';
}

void AppendOctets(std::string& oText, std::span<const std::uint8_t> iOctets) {
  if (iOctets.empty()) return;
  const std::size_t start = oText.size();
  oText.resize(start + 3 * iOctets.size());
  WriteOctets(oText.data() + start, iOctets);
  oText.erase(start, 1);
}

void AppendHexOctet(std::string& oText, std::uint8_t iOctet) {
  const char pair[2] = {kHexDigits[iOctet >> 4], kHexDigits[iOctet & 0x0F]};
  oText.append(pair, 2);
}

}  // namespace TavexGps
