#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "KELTavexNames.h"
#include "io/OutputBuffer.h"
#include "plugin/BlockLoader.h"
#include "words/GroupWords.h"

namespace TavexGps {

class TableRowWriter;

// Prints the blocks load finds as rows of the table in words: one row for each property defined,
// or one with empty cells for a block that defines none. The texts come from ioWords, which saves
// with a plug-in object that the loader does not use.
//
// The printer holds blocks back and puts a batch of them into words at once: saving an object
// between two of the parser's elements would have the processor fetch the parser's code and the
// save path's code again for every object. What it holds comes out at WriteBatch, or once a batch
// is full; Text is whole only then.
// iRows: how the rows are written, null for the CSV table's rows.
std::unique_ptr<BlockReceiver> MakeTablePrinter(std::string& oText, OutputBuffer* ioOutput, GroupWords& ioWords,
                                                std::unique_ptr<TableRowWriter> iRows = nullptr);

// One row of the table, as the printer makes it for a property of a block: the property's group,
// or none for a name that is none of the groups, whose row has no texts; its name, its octets and
// its texts. A block that defines no property has one row, with no group, an empty name and no
// texts.
struct TableRow {
  std::optional<KELGroup> Group;
  std::string_view Name;
  std::span<const std::uint8_t> Octets;
  const GroupTextViews* Texts = nullptr;
};

// What a table printer writes of each block once its rows are in words: the CSV table's rows, or
// for a reader that takes the rows themselves, a form of its own.
class TableRowWriter {
 public:
  virtual ~TableRowWriter() = default;
  // The rows of one block of the object iId, in order; the views are valid during the call.
  virtual void WriteBlock(std::string& oText, std::string_view iId, std::span<const TableRow> iRows) = 0;
};

// The same printer writing the rows with iRows instead of as CSV, into oText.
std::unique_ptr<BlockReceiver> MakeTablePrinter(std::string& oText, GroupWords& ioWords,
                                                std::unique_ptr<TableRowWriter> iRows);

}  // namespace TavexGps
