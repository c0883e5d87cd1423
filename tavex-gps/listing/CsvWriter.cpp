#include "listing/CsvWriter.h"

#include <algorithm>
#include <array>
#include <optional>

#include "io/Utf8.h"
#include "listing/ListingFormat.h"
#include "listing/TableForm.h"

namespace TavexGps {

namespace {

bool NeedsQuotes(std::string_view iField) {
  return std::any_of(iField.begin(), iField.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// The most a field of iSize bytes takes: its escape, and every byte a quote, doubled, between two
// quotes.
std::size_t LongestField(std::size_t iSize) { return 2 * iSize + 3; }

bool IsFormulaStart(char iCharacter) {
  return iCharacter == '=' || iCharacter == '+' || iCharacter == '-' || iCharacter == '@' || iCharacter == '\t' ||
         iCharacter == '\r' || iCharacter == '\'';
}

char* PutField(char* oText, std::string_view iField) {
  const bool escaped = NeedsFormulaEscape(iField);
  if (!NeedsQuotes(iField)) {
    if (escaped) *oText++ = '\'';
    return PutText(oText, iField);
  }
  *oText++ = '"';
  if (escaped) *oText++ = '\'';
  for (const char c : iField) {
    if (c == '"') *oText++ = '"';
    *oText++ = c;
  }
  *oText++ = '"';
  return oText;
}

char* PutRow(char* oText, std::string_view iIdField, std::string_view iGroup, const GroupTextViews& iTexts) {
  char* at = PutText(oText, iIdField);
  *at++ = ',';
  at = PutText(at, iGroup);
  for (const std::optional<std::string_view>& text : iTexts.Texts) {
    *at++ = ',';
    if (text) at = PutField(at, *text);
  }
  return PutText(at, kCsvRowEnd);
}

}  // namespace

bool NeedsFormulaEscape(std::string_view iField) { return !iField.empty() && IsFormulaStart(iField.front()); }

bool TakeFormulaEscape(std::string& ioField) {
  if (ioField.size() < 2 || ioField.front() != '\'' || !IsFormulaStart(ioField[1])) return false;
  ioField.erase(0, 1);
  return true;
}

void AppendCsvField(std::string& oText, std::string_view iField) {
  const std::size_t begin = oText.size();
  oText.resize(begin + LongestField(iField.size()));
  oText.resize(static_cast<std::size_t>(PutField(oText.data() + begin, iField) - oText.data()));
}

void AppendTableHeader(std::string& oText, bool iMark) {
  if (iMark) oText.append(kUtf8ByteOrderMark);
  AppendFormRow(oText, kCsvForm, kTableColumnNames);
}

void AppendTableRow(std::string& oText, std::string_view iIdField, std::string_view iGroup,
                    const GroupTextViews& iTexts) {
  std::size_t longest = iIdField.size() + 1 + iGroup.size() + kAttributeCount + kCsvRowEnd.size();
  for (const std::optional<std::string_view>& text : iTexts.Texts) {
    if (text) longest += LongestField(text->size());
  }
  // A row is a few dozen bytes: put together on the stack, it is appended at once, without the
  // text's room being cleared first and cut back after. A longer one is written in place.
  std::array<char, 256> row;
  if (longest <= row.size()) {
    oText.append(row.data(), static_cast<std::size_t>(PutRow(row.data(), iIdField, iGroup, iTexts) - row.data()));
    return;
  }
  const std::size_t begin = oText.size();
  oText.resize(begin + longest);
  oText.resize(static_cast<std::size_t>(PutRow(oText.data() + begin, iIdField, iGroup, iTexts) - oText.data()));
}

}  // namespace TavexGps
