#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "listing/WordsTable.h"

namespace TavexGps {

// Whether iStart begins as a ZIP archive does: a workbook (.xlsx, .ods), not a CSV table.
inline bool StartsWorkbook(std::string_view iStart) { return iStart.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

// A table in words read from the first sheet of a workbook, which its content tells apart: an
// Office Open XML workbook (.xlsx, as Excel, LibreOffice or openpyxl save it) or an OpenDocument
// spreadsheet (.ods). The sheet's rows go to a WordsTable as they are read, each cell as the
// spreadsheet shows it: shared and inline strings, rich text runs, empty cells and rows, cells
// in any order. A cell that is not text is what a spreadsheet made of a text: a boolean is
// Show's or Pick's true/false, a number Width's millimetres; any other, and a formula, is refused.
class WorkbookTable {
 public:
  // Reads the workbook iBytes into ioTable; false at the first mistake, which Error() then says.
  bool Read(std::string_view iBytes, WordsTable& ioTable);
  // "sheet NAME, cell E7: column Color: what is wrong", or what keeps the workbook from being read.
  const std::string& Error() const { return Failure; }
  // "sheet NAME, cell E7" where iCell is given, else "sheet NAME, row 7".
  std::string Place(std::size_t iRow, std::optional<std::size_t> iCell = std::nullopt) const;

 private:
  std::string SheetName;
  std::string Failure;
};

// Why this build reads no workbooks, empty when it does.
std::string WorkbookReadingRefusal();

}  // namespace TavexGps
