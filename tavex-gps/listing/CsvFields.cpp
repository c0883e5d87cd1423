#include "listing/CsvFields.h"

#include <algorithm>

namespace TavexGps {

void AppendCsvField(std::string& oText, std::string_view iField) {
  const bool quoted =
      std::any_of(iField.begin(), iField.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (!quoted) {
    oText.append(iField);
    return;
  }
  oText.push_back('"');
  for (const char c : iField) {
    if (c == '"') oText.push_back('"');
    oText.push_back(c);
  }
  oText.push_back('"');
}

void AppendTableHeader(std::string& oText, bool iMark) {
  if (iMark) oText.append(kUtf8ByteOrderMark);
  oText.append("id,group");
  for (const std::string_view name : kWordNames) {
    oText.push_back(',');
    oText.append(name);
  }
  oText.append(kCsvRowEnd);
}

void AppendTableRow(std::string& oText, std::string_view iIdField, std::string_view iGroup, const GroupTexts& iTexts) {
  oText.append(iIdField);
  oText.push_back(',');
  oText.append(iGroup);
  for (const std::optional<std::string>& text : iTexts.Texts) {
    oText.push_back(',');
    if (text) AppendCsvField(oText, *text);
  }
  oText.append(kCsvRowEnd);
}

}  // namespace TavexGps
