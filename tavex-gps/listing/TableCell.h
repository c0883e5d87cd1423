#pragma once

#include <string>

namespace TavexGps {

// A cell of a table as a spreadsheet holds it: text, or what a spreadsheet made of a text it read
// as something else. A CSV table's cells are all text.
struct TableCell {
  enum class Kind {
    Text,
    Number,   // Text: the number as the file writes it ("80", "0.35")
    Boolean,  // Text: "true" or "false"
    Formula,  // Text: the formula ("=1+1")
    Error,    // Text: the error value ("#N/A")
  };
  Kind Type = Kind::Text;
  std::string Text;
};

}  // namespace TavexGps
