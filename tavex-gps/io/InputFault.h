#pragma once

#include <cstdint>
#include <string>

#include "io/WrittenNumber.h"

namespace TavexGps {

// What is wrong with an input, and where, as values: the name messages give the input (empty
// where it has none of its own), the line and the column (0 where not known) and what is wrong
// (empty: nothing). The tool writes it as "FILE:LINE:COLUMN: text"; the Python module raises it
// with its parts.
struct InputFault {
  std::string File;
  std::uint64_t Line = 0;
  std::uint64_t Column = 0;
  std::string Text;

  // The fault as the tool's message says it: the parts there are, each followed by ':'.
  std::string Message() const {
    std::string message;
    if (!File.empty()) message += File + ":";
    if (Line != 0) message += NumberString(Line) + ":";
    if (Column != 0) message += NumberString(Column) + ":";
    if (!message.empty()) message += " ";
    return message + Text;
  }
};

// A fault that names no place of its own: a read that failed, say, whose text names the input.
inline InputFault TextFault(std::string iText) {
  return {.File = {}, .Line = 0, .Column = 0, .Text = std::move(iText)};
}

}  // namespace TavexGps
