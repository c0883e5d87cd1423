#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "listing/TablePrinter.h"
#include "words/GroupWords.h"

namespace TavexGps {

// How the rows of a table in words are written: as CSV (CsvWriter.h), or as cells for the
// workbook writer, which makes a spreadsheet of them. Both take the same rows from the same
// printers, so that a workbook holds the CSV's cells.
struct TableForm {
  // One field as the form carries it.
  void (*AppendField)(std::string& oText, std::string_view iField);
  char Separator;
  std::string_view RowEnd;
};

// The cells form: each cell's text as it is, cells between kCellEnd, each row ended by kRowEnd,
// two bytes that UTF-8 never holds, so that no text needs quoting.
inline constexpr char kCellEnd = '\xFE';
inline constexpr char kRowEnd = '\xFF';

extern const TableForm kCsvForm;
extern const TableForm kCellsForm;

// load's rows in the cells form, for MakeTablePrinter.
std::unique_ptr<TableRowWriter> MakeCellsRowWriter();

// One row of the fields given, in iForm.
void AppendFormRow(std::string& oText, const TableForm& iForm, std::span<const std::string_view> iFields);

// The names of the columns of load's table, by column number: id, group and the six attributes.
inline constexpr std::array<std::string_view, 2 + kAttributeCount> kTableColumnNames = {"id",
                                                                                        "group",
                                                                                        kAttributeNames[0],
                                                                                        kAttributeNames[1],
                                                                                        kAttributeNames[2],
                                                                                        kAttributeNames[3],
                                                                                        kAttributeNames[4],
                                                                                        kAttributeNames[5]};

}  // namespace TavexGps
