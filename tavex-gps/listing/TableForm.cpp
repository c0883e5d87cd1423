#include "listing/TableForm.h"

#include <optional>

#include "listing/CsvFields.h"

namespace TavexGps {

namespace {

constexpr std::string_view kCellsRowEnd(&kRowEnd, 1);

void AppendCell(std::string& oText, std::string_view iField) { oText.append(iField); }

void AppendCellsRow(std::string& oText, std::string_view iId, std::string_view iGroup, const GroupTextViews& iTexts) {
  oText.append(iId);
  oText.push_back(kCellEnd);
  oText.append(iGroup);
  for (const std::optional<std::string_view>& text : iTexts.Texts) {
    oText.push_back(kCellEnd);
    if (text) oText.append(*text);
  }
  oText.push_back(kRowEnd);
}

}  // namespace

const TableForm kCsvForm{AppendCsvField, AppendTableRow, ',', kCsvRowEnd};
const TableForm kCellsForm{AppendCell, AppendCellsRow, kCellEnd, kCellsRowEnd};

void AppendFormRow(std::string& oText, const TableForm& iForm, std::span<const std::string_view> iFields) {
  for (std::size_t n = 0; n < iFields.size(); ++n) {
    if (n > 0) oText.push_back(iForm.Separator);
    iForm.AppendField(oText, iFields[n]);
  }
  oText.append(iForm.RowEnd);
}

}  // namespace TavexGps
