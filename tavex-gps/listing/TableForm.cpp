/*
 * Writes table rows as CSV or as cells ended by marker bytes: a TableForm drives AppendFormRow for
 * plain fields, while CellsRowWriter does the same for a block's rows from the table printer.
 */
#include "listing/TableForm.h"

#include <optional>

#include "listing/CsvWriter.h"

namespace TavexGps {

namespace {

// A view of exactly one byte, given its length because no terminating null follows kRowEnd.
constexpr std::string_view kCellsRowEnd(&kRowEnd, 1);

void AppendCell(std::string& oText, std::string_view iField) { oText.append(iField); }

class CellsRowWriter final : public TableRowWriter {
 public:
  void WriteBlock(std::string& oText, std::string_view iId, std::span<const TableRow> iRows) override {
    for (const TableRow& row : iRows) {
      oText.append(iId);
      oText.push_back(kCellEnd);
      oText.append(row.Name);
      for (const std::optional<std::string_view>& text : row.Texts->Texts) {
        // The cell end goes in even for an absent text, so that the texts after it keep their
        // columns.
        oText.push_back(kCellEnd);
        if (text) oText.append(*text);
      }
      oText.push_back(kRowEnd);
    }
  }
};

}  // namespace

const TableForm kCsvForm{AppendCsvField, ',', kCsvRowEnd};
const TableForm kCellsForm{AppendCell, kCellEnd, kCellsRowEnd};

std::unique_ptr<TableRowWriter> MakeCellsRowWriter() { return std::make_unique<CellsRowWriter>(); }

void AppendFormRow(std::string& oText, const TableForm& iForm, std::span<const std::string_view> iFields) {
  for (std::size_t n = 0; n < iFields.size(); ++n) {
    if (n > 0) oText.push_back(iForm.Separator);
    iForm.AppendField(oText, iFields[n]);
  }
  oText.append(iForm.RowEnd);
}

}  // namespace TavexGps
