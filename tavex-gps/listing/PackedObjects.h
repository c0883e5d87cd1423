#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "listing/GroupForm.h"
#include "plugin/BlockLoader.h"
#include "words/GroupWords.h"

namespace TavexGps {

// The objects of a document in packed form, in load's order, one for each block: for each
// object, the length of its id as four bytes and the id; the length of its groups' form
// (listing/GroupForm.h) as four bytes and the form; the length of its rows of the properties
// table as four bytes and the rows: for each row, its group's name, then its six cells, each
// text as its length in four bytes and its bytes.
struct PackedObject {
  std::string_view Id;
  std::string_view Form;
  std::string_view Rows;
};

// Appends one object in packed form.
void AppendPackedObject(std::string& oText, std::string_view iId, std::string_view iForm, std::string_view iRows);

// diff's differences in the same form: each its change ("changed", "added" or "removed") as a
// text, its length in four bytes and its bytes, then its object as diff prints it, whose rows are
// left empty (whoever wants them makes them from the groups).
void AppendPackedDifference(std::string& oText, std::string_view iChange, std::string_view iId, std::string_view iForm);

// A BlockReceiver that packs each block once it has ended, its rows put into words with ioWords
// by the tool's table printer: an object goes whole into oText, so that a batch handed on at any
// element's end holds whole objects.
std::unique_ptr<BlockReceiver> MakeObjectPacker(std::string& oText, GroupWords& ioWords);

// Reads packed objects, or differences, one at a time from a batch.
class PackedObjectReader {
 public:
  explicit PackedObjectReader(std::string_view iBatch) : Batch(iBatch) {}
  // The next object of a batch of whole objects; false at the batch's end.
  bool Next(PackedObject& oObject);
  // The next difference; false where the batch does not hold one whole from where the reader is
  // (read in blocks, its rest comes later), and then the reader stays where it is.
  bool NextDifference(std::string_view& oChange, PackedObject& oObject);
  // The bytes of the batch read so far.
  std::size_t Taken() const { return At; }

 private:
  std::string_view Batch;
  std::size_t At = 0;
};

// Calls iVisit(group, cells) for each row of an object's packed rows, the cells in the table's
// order, empty where the table's are; the views are into iRows.
template <typename Visit>
void ForEachPackedRow(std::string_view iRows, const Visit& iVisit) {
  const auto take = [&iRows](std::size_t& ioAt) {
    const std::uint32_t length = ReadLength(iRows, ioAt);
    const std::string_view text = iRows.substr(ioAt + 4, length);
    ioAt += 4 + length;
    return text;
  };
  for (std::size_t at = 0; at < iRows.size();) {
    const std::string_view group = take(at);
    std::array<std::string_view, kAttributeCount> cells;
    for (std::string_view& cell : cells) cell = take(at);
    iVisit(group, cells);
  }
}

}  // namespace TavexGps
