#pragma once

#include <cstdint>
#include <string_view>

namespace TavexGps {

// What an error code of XmlLite's reader means, in a few words for the user; a general text for a
// code XmlLite does not document.
std::string_view XmlLiteErrorText(std::uint32_t iCode);

}  // namespace TavexGps
