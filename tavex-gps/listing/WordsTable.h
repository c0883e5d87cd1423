#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"

namespace TavexGps {

// A table of properties in words, as load --format csv writes it and a spreadsheet saves it:
// RFC 4180 with CR LF or LF line ends, after an optional UTF-8 byte-order mark; a header naming
// id, group and any of the six attributes, in any order; then one row per object and group, whose
// cells say what becomes of each attribute (empty: kept, "-": dropped, any other text: given).
class WordsTable {
 public:
  // Whether iStart, the first bytes of a listing, begins with a table's header: a first line of
  // two or more fields between commas, each a plain word, one of them a column's name.
  static bool StartsTable(std::string_view iStart);

  struct Object {
    std::string Id;
    std::size_t Line = 0;  // of its first row
    std::vector<GroupEdit> Edits;
  };

  // The first mistake in a table: its line, the column at fault (empty where none is), what is
  // wrong, and the line of the row that one repeats, if any (0: none).
  struct Fault {
    std::size_t Line = 0;
    std::string Column;
    std::string What;
    std::size_t Repeated = 0;
  };

  // Reads the whole table, checking every cell with the load path through ioWords; false at the
  // first mistake, which Failed() then gives, and Error() as "LINE: column NAME: what is wrong"
  // (or without the column where no column is at fault).
  bool Read(std::string_view iText, GroupWords& ioWords);
  const Fault& Failed() const { return Failure; }
  std::string Error() const;

  // The objects in the order of their first rows.
  const std::vector<Object>& Objects() const { return Rows; }

  // Reads the records of iText, the table's RFC 4180 text, one at a time, handing each one's fields
  // to iRecord; false at a mistake, which Failed() then gives.
  bool ReadRecords(std::string_view iText, const std::function<void(std::vector<std::string>&)>& iRecord);

  // Adds the objects to ioListed, each with the groups that its rows make alone (the block
  // saved into an element that has none), and finishes it.
  void List(ListedObjects& ioListed, GroupWords& ioWords) const;

 private:
  bool Fail(std::size_t iLine, std::string_view iColumn, const std::string& iWhat);
  bool ReadHeader(const std::vector<std::string>& iFields);
  bool ReadRow(std::size_t iLine, std::vector<std::string>& ioFields, GroupWords& ioWords);

  // The column of each field of a row: 0 id, 1 group, 2 and on the attributes in table order.
  std::vector<std::size_t> Columns;
  std::vector<std::string> ColumnNames;
  std::vector<Object> Rows;
  std::unordered_map<std::string, std::size_t> ObjectIndex;  // by id, in Rows
  // The line of each object's row of each group, 0 for none yet; by index in Rows.
  std::vector<std::array<std::size_t, KELGroupNames.size()>> GroupLines;
  Fault Failure;
};

}  // namespace TavexGps
