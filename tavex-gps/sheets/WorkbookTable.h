#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "io/InputFault.h"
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
  // Where the first mistake lies: in the workbook as a whole (it cannot be read), in its sheet as
  // a whole (a table without a header, say), or in a row of the sheet.
  enum class FaultIn { Workbook, Sheet, Row };

  // Reads the workbook iBytes into ioTable; false at the first mistake, which Error() then gives.
  bool Read(std::string_view iBytes, WordsTable& ioTable);
  // The first mistake: for a row's, Line is the row, Column the cell counting from 1 (0 for the
  // row as a whole), Attribute the column's name and Earlier the row it repeats.
  const InputFault& Error() const { return Fault; }
  FaultIn ErrorIn() const { return In; }
  const std::string& Sheet() const { return SheetName; }
  // "sheet NAME, cell E7" where iCell is given, else "sheet NAME, row 7".
  std::string Place(std::size_t iRow, std::optional<std::size_t> iCell = std::nullopt) const;

 private:
  std::string SheetName;
  InputFault Fault;
  FaultIn In = FaultIn::Workbook;
};

// Error() worded: "sheet NAME, cell E7: column Color: what is wrong, on row 3", "sheet NAME: what
// is wrong", or what keeps the workbook from being read.
std::string WorkbookErrorText(const WorkbookTable& iWorkbook);

// Why this build reads no workbooks, empty when it does.
std::string WorkbookReadingRefusal();

}  // namespace TavexGps
