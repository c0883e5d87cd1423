#pragma once

#include <cstdint>
#include <string_view>

namespace TavexGps {

// The number of line feeds in iBytes: how many lines a piece of a document moves a position on.
std::uint64_t CountLineEnds(std::string_view iBytes);

}  // namespace TavexGps
