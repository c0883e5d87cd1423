#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TavexGps {

// Writes "tavex-gps: <message>" as one line on standard error; a line of up to 4 KiB without
// taking memory, so that a run can still say what it did after a change that cannot be undone.
void ReportError(std::string_view iMessage);

// iText fit for a one-line message: in quotes, bytes that are no printable UTF-8 as \xNN, and
// cut short with "..." after iLimit characters (a byte written as \xNN counting as one), so
// that hostile input cannot garble the terminal.
std::string Quoted(std::string_view iText, std::size_t iLimit = 40);

// Names listed in a message, with ", " between them and iLastSeparator before the last: " and "
// for "the groups are A, B and C", " or " for "a group is A, B or C".
template <typename Names>
std::string NameList(const Names& iNames, std::string_view iLastSeparator) {
  std::string list;
  const std::size_t count = std::size(iNames);
  for (std::size_t at = 0; at < count; ++at) {
    if (at > 0) list.append(at + 1 == count ? iLastSeparator : std::string_view(", "));
    list.append(std::string_view(iNames[at]));
  }
  return list;
}

// An object's id in a message, by one rule: cut short with "..." after 200 characters, so that
// a 10 MB id does not fill the terminal, and Quoted where it holds a byte that is no printable
// UTF-8. IdInMessage shows an id that holds none as it is, QuotedId quotes every id.
std::string IdInMessage(std::string_view iId);
std::string QuotedId(std::string_view iId);

}  // namespace TavexGps
