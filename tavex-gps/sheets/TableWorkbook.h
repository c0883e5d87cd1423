#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/OutputBuffer.h"

namespace TavexGps {

// A table in words (load's or diff's, header first) as an Office Open XML workbook, written with
// libxlsxwriter: every cell a text cell, so that a spreadsheet guesses nothing; Color cells
// filled with their colour, in black or white text; the header frozen, with an autofilter and
// its units as comments; drop-down lists of the names the plug-in reads; the columns as wide as
// their texts; and a second sheet, "widths", of the host's line widths. No clock time goes in,
// so that the same table gives the same bytes.
//
// The rows come first, and only once all have come is the workbook written: a cell's format is
// fixed when it is written, and which colours are filled depends on how often each comes. They
// wait in an unnamed temporary file meanwhile, so that memory does not grow with the table.
class TableWorkbook {
 public:
  // iSheetName names the table's sheet; iWidths are the host's widths by thickness number.
  TableWorkbook(std::string iSheetName, std::vector<std::string> iWidths);
  TableWorkbook(const TableWorkbook&) = delete;
  TableWorkbook& operator=(const TableWorkbook&) = delete;
  ~TableWorkbook();

  // Takes the next bytes of the table, rows in the cells form (listing/TableForm.h), cut anywhere.
  void Take(std::string_view iBytes);
  // Writes the workbook to ioOutput; returns why it could not (the table does not fit a sheet,
  // a temporary file failed), empty when it is written.
  std::string Write(OutputBuffer& ioOutput);
  // What the user is told of the workbook written: the colours left unfilled, if any.
  const std::string& Notice() const;

 private:
  struct State;
  std::unique_ptr<State> Book;
};

// The colours filled at most: a spreadsheet takes at most 64,000 cell formats in a workbook, and
// opens one with many slowly.
inline constexpr std::size_t kFilledColours = 4000;

// Why this build of the program writes no workbooks, empty when it does.
std::string WorkbookRefusal();

}  // namespace TavexGps
