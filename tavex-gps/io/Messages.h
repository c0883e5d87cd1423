#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TavexGps {

// Writes "tavex-gps: <message>" as one line on standard error.
void ReportError(std::string_view iMessage);

// iText fit for a one-line message: in quotes, bytes that are no printable UTF-8 as \xNN, and
// cut short with "..." after iLimit bytes, so that hostile input cannot garble the terminal.
std::string Quoted(std::string_view iText, std::size_t iLimit = 40);

}  // namespace TavexGps
