#include "listing/ListingFormat.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "io/HexDigits.h"

namespace TavexGps {

void AppendObjectLine(std::string& oText, std::string_view iId) {
  oText.append("object ");
  oText.append(iId);
  oText.push_back('\n');
}

namespace {

// Every octet as a blank and its two digits, and an octet more, so that one is written in a single
// store of four octets.
constexpr auto kBlankedOctets = [] {
  std::array<std::array<char, 4>, 256> texts{};
  for (unsigned octet = 0; octet < texts.size(); ++octet)
    texts[octet] = {' ', HexDigit(octet >> 4u), HexDigit(octet), ' '};
  return texts;
}();

// Each octet with a blank before it, from oOut on; returns where the text ends. A line has an
// octet or its end after each octet but the last, which the store's fourth octet goes under.
char* WriteOctets(char* oOut, std::span<const std::uint8_t> iOctets) {
  if (iOctets.empty()) return oOut;
  for (const std::uint8_t octet : iOctets.first(iOctets.size() - 1)) {
    std::memcpy(oOut, kBlankedOctets[octet].data(), 4);
    oOut += 3;
  }
  *oOut++ = ' ';
  return PutHexOctet(oOut, iOctets.back());
}

// The group's name, its octets and the line end, from oOut on.
void WriteGroupLine(char* oOut, std::string_view iGroup, std::span<const std::uint8_t> iOctets) {
  *WriteOctets(PutText(oOut, iGroup), iOctets) = '\n';
}

}  // namespace

void AppendGroupLine(std::string& oText, std::string_view iGroup, std::span<const std::uint8_t> iOctets) {
  const std::size_t length = iGroup.size() + 3 * iOctets.size() + 1;
  // A load prints one such line for every element it reads: one of usual length is made on the
  // stack and appended in one piece, a longer one in place at the text's end.
  std::array<char, 128> line;
  if (length > line.size()) {
    const std::size_t start = oText.size();
    oText.resize(start + length);
    WriteGroupLine(oText.data() + start, iGroup, iOctets);
    return;
  }
  WriteGroupLine(line.data(), iGroup, iOctets);
  oText.append(line.data(), length);
}

void AppendOctets(std::string& oText, std::span<const std::uint8_t> iOctets) {
  if (iOctets.empty()) return;
  const std::size_t start = oText.size();
  oText.resize(start + 3 * iOctets.size());
  WriteOctets(oText.data() + start, iOctets);
  oText.erase(start, 1);
}

char* PutHexOctet(char* oText, std::uint8_t iOctet) {
  oText[0] = HexDigit(iOctet >> 4u);
  oText[1] = HexDigit(iOctet);
  return oText + 2;
}

void AppendHexOctet(std::string& oText, std::uint8_t iOctet) {
  char pair[2];
  oText.append(pair, PutHexOctet(pair, iOctet));
}

}  // namespace TavexGps
