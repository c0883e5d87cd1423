#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "io/InputFault.h"
#include "listing/ListedObjects.h"
#include "words/GroupWords.h"
#include "words/ObjectEdits.h"

namespace TavexGps {

// What the first line of apply's listing says it is: a table (a header of names between commas,
// semicolons or tabs, the separator the header's) or a property listing.
struct ListingStart {
  bool IsTable = false;
  char Separator = ',';
};
// iStart: the listing's text up to its first line end, at least.
ListingStart ReadListingStart(std::string_view iStart);

// A mistake in a table is an InputFault: its line (a CSV's) or row (a sheet's), the cell at fault
// as its Column (counting from 1; 0 where none is), its column's name as the Attribute where one
// is at fault, the row it repeats as Earlier, and what is wrong.

// The cell of iFault counting from 0, where one is at fault.
inline std::optional<std::size_t> FaultCell(const InputFault& iFault) {
  return iFault.Column != 0 ? std::optional<std::size_t>(static_cast<std::size_t>(iFault.Column - 1)) : std::nullopt;
}
// "FILE:LINE: column NAME: what is wrong, on line EARLIER", without the column where none is at
// fault and without the earlier line where the row repeats none.
std::string CsvErrorText(std::string_view iFile, const InputFault& iError);
// The column letter of the cell iCell counting from 0, as spreadsheets name them: A to Z, AA on.
std::string ColumnLetters(std::size_t iCell);

// A table of properties in words read for apply, row by row, from a CSV file (ReadCsvTable) or
// a workbook's sheet: a header naming id, group and any of the six attributes, in any order,
// then one row per object and group, whose cells say what becomes of each attribute (empty:
// kept, "-": dropped, any other text: given); or diff's table of changes, with the columns
// change, id, group, attribute, old and new, whose rows apply only where the document has the
// old text. Each cell is checked through the load path as it comes, each object is added to the
// listed objects without groups, and the rows are kept as ObjectEdits by the objects' numbers,
// so that the table is held once (the groups its rows make alone, for an element that holds no
// block, are made from them when that element is met).
class WordsTable {
 public:
  WordsTable(ListedObjects& ioListed, GroupWords& ioWords) : Listed(ioListed), Words(ioWords) {}

  // The header's names (cells), then each row's cells, on line or row iLine; false at the first
  // mistake, which Error() then holds. ioCells' texts are taken. A cell whose iTextOnly is set is
  // its text even where that is "-" (a CSV's escaped cell), never the drop marker.
  bool ReadHeader(const std::vector<std::string>& iNames);
  bool ReadRow(std::size_t iLine, std::vector<std::string>& ioCells, const std::vector<bool>* iTextOnly = nullptr);
  // Once every row is read: finishes the listed objects; false for a table without a header.
  bool Finish();

  const InputFault& Error() const { return Failure; }
  // A mistake found in the table's form (its CSV) rather than its cells: the column named by the
  // header is added for the cell.
  void Refuse(InputFault iError);
  // The rows' edits by the listed objects' numbers.
  const ObjectEdits& Edits() const { return Rows; }
  // Whether it is diff's table of changes, whose edits are checked against the document's texts.
  bool OfChanges() const { return Changes; }
  // Whether a row may be refused once the document's texts are known (TableEdits): a table of
  // changes, or a colour of decimal digits, which a spreadsheet may have made of the document's.
  bool MayBeRefused() const { return Changes || DigitColors; }

 private:
  bool Fail(std::size_t iLine, std::optional<std::size_t> iCell, std::string_view iColumn, std::string iWhat);
  bool ReadPropertiesRow(std::size_t iLine, std::vector<std::string>& ioCells, const std::vector<bool>* iTextOnly);
  bool ReadChangesRow(std::size_t iLine, std::vector<std::string>& ioCells);
  // The object iId's edits, the object added to the listed ones on its first row.
  std::vector<GroupEdit>& EditsOf(const std::string& iId, std::size_t iLine);

  ListedObjects& Listed;
  GroupWords& Words;
  bool HeaderRead = false;
  bool Changes = false;
  bool DigitColors = false;
  // The column of each cell of a row, by the names of the form's columns.
  std::vector<std::size_t> Columns;
  std::vector<std::string> ColumnNames;
  ObjectEdits Rows;
  std::vector<std::uint8_t> Octets;  // of the load that checks a row
  InputFault Failure;
};

// Reads a CSV table with iSeparator from ioSource (its text, after its byte-order mark) into
// ioTable, taking one leading ' off a cell that a spreadsheet would read as a formula (see
// CsvWriter.h); false at the first mistake, which ioTable.Error() then says.
bool ReadCsvTable(ByteSource& ioSource, char iSeparator, WordsTable& ioTable);

}  // namespace TavexGps
