#include <algorithm>
#include <cctype>
#include <string_view>

#include "xml/EncodingProbe.h"

namespace TavexGps {

namespace {

// Encodings of one byte a character whose first 128 characters are ASCII, and the EUC ones,
// whose other characters are made of bytes from 0x80 up only: in them every byte below 0x80 is
// that ASCII character. XmlLite's decoders are the system's, which cannot be asked byte by byte
// as libxml2's can, so any other encoding is taken for one that does not keep them.
constexpr std::string_view kAsciiKeepingFamilies[] = {"us-ascii", "ascii", "iso-8859-", "windows-125", "koi8-", "euc-"};

}  // namespace

bool KeepsAsciiBytes(const std::string& iDecoderName) {
  std::string name = iDecoderName;
  std::transform(name.begin(), name.end(), name.begin(), [](char iCharacter) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(iCharacter)));
  });
  return std::any_of(std::begin(kAsciiKeepingFamilies), std::end(kAsciiKeepingFamilies),
                     [&name](std::string_view iFamily) { return name.starts_with(iFamily); });
}

}  // namespace TavexGps
