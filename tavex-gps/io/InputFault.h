#pragma once

#include <cstdint>
#include <string>

#include "io/WrittenNumber.h"

namespace TavexGps {

// What is wrong with an input, and where, as values: the name messages give the input (empty
// where it has none of its own), the line (a sheet's row) and the column (of a character, or of a
// table's cell, counting from 1; 0 where not known), the attribute at fault (a table's column by
// its name; empty where none), the line of an earlier item that this
// one repeats (0 where none) and what is wrong (empty: nothing). Each reader fills the parts it
// knows; the tool writes the fault as its message, and the Python module raises it with its parts,
// each in the words of the input's kind: nothing reads a message back.
struct InputFault {
  std::string File{};
  std::uint64_t Line = 0;
  std::uint64_t Column = 0;
  std::string Attribute{};
  std::uint64_t Earlier = 0;
  std::string Text{};

  // The fault as the tool's message says it of a document: the parts of its place there are,
  // each followed by ':', then the text.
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
inline InputFault TextFault(std::string iText) { return {.Text = std::move(iText)}; }

}  // namespace TavexGps
