/*
 * Packs objects into one run of bytes and reads them back. Each part is its length followed by its
 * bytes, and nothing marks which part it is, so writer and reader must keep the same order: id,
 * form, rows, with the change ahead of them in a difference.
 */
#include "listing/PackedObjects.h"

#include <optional>
#include <span>

#include "KELTavexNames.h"
#include "listing/TablePrinter.h"

namespace TavexGps {

namespace {

void AppendText(std::string& oText, std::string_view iText) {
  AppendLength(oText, iText.size());
  oText.append(iText);
}

// Writes each block the table printer puts into words as one packed object.
class RowPacker final : public TableRowWriter {
 public:
  // Form and Rows are members so that their memory serves block after block; both must be emptied
  // first, or a block would carry the groups of the one before.
  void WriteBlock(std::string& oText, std::string_view iId, std::span<const TableRow> iRows) override {
    Form.clear();
    Rows.clear();
    for (const TableRow& row : iRows) {
      // A name that is none of the groups has a row but no place in the form; the plug-in
      // defines groups under the names of KELGroupNames alone.
      if (row.Group) AppendFormGroup(Form, static_cast<std::size_t>(*row.Group), row.Octets);
      AppendText(Rows, row.Name);
      // A text that is not there is packed as an empty one, so the texts after it keep their
      // places.
      for (const std::optional<std::string_view>& text : row.Texts->Texts) AppendText(Rows, text.value_or(""));
    }
    AppendPackedObject(oText, iId, Form, Rows);
  }

 private:
  std::string Form;
  std::string Rows;
};

}  // namespace

void AppendPackedObject(std::string& oText, std::string_view iId, std::string_view iForm, std::string_view iRows) {
  AppendText(oText, iId);
  AppendText(oText, iForm);
  AppendText(oText, iRows);
}

void AppendPackedDifference(std::string& oText, std::string_view iChange, std::string_view iId,
                            std::string_view iForm) {
  AppendText(oText, iChange);
  // The empty rows still go in as a length of 0, so a difference has four parts like any other.
  AppendPackedObject(oText, iId, iForm, {});
}

std::unique_ptr<BlockReceiver> MakeObjectPacker(std::string& oText, GroupWords& ioWords) {
  return MakeTablePrinter(oText, ioWords, std::make_unique<RowPacker>());
}

bool PackedObjectReader::Next(PackedObject& oObject) {
  if (At >= Batch.size()) return false;
  std::string_view* parts[] = {&oObject.Id, &oObject.Form, &oObject.Rows};
  for (std::string_view* part : parts) {
    // With At at 0 and an id of 2 bytes, the id starts at 4 and the next length at 6.
    const std::uint32_t length = ReadLength(Batch, At);
    *part = Batch.substr(At + 4, length);
    At += 4 + length;
  }
  return true;
}

bool PackedObjectReader::NextDifference(std::string_view& oChange, PackedObject& oObject) {
  // At moves only once all four parts are read, so a difference cut short leaves the reader where
  // it was, though some outputs may already be set.
  std::size_t at = At;
  std::string_view* parts[] = {&oChange, &oObject.Id, &oObject.Form, &oObject.Rows};
  for (std::string_view* part : parts) {
    if (Batch.size() - at < 4) return false;
    const std::uint32_t length = ReadLength(Batch, at);
    // Subtracting cannot wrap, as four bytes are known to be left: with 10 left and a length of 7,
    // 6 < 7 ends the reading.
    if (Batch.size() - at - 4 < length) return false;
    *part = Batch.substr(at + 4, length);
    at += 4 + length;
  }
  At = at;
  return true;
}

}  // namespace TavexGps
