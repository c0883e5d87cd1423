#pragma once

#include <cstdint>
#include <string>

namespace TavexGps {

// What an error code of XmlLite's reader means, in a few words for the user; for a code XmlLite
// does not document, a general text with the code.
std::string XmlLiteErrorText(std::uint32_t iCode);

}  // namespace TavexGps
