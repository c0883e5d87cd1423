#include "listing/CsvFields.h"

#include <algorithm>
#include <optional>

namespace TavexGps {

namespace {

bool NeedsQuotes(std::string_view iField) {
  return std::any_of(iField.begin(), iField.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

char* Put(char* oText, std::string_view iPart) { return std::copy(iPart.begin(), iPart.end(), oText); }

// The most a field of iSize bytes takes: every byte a quote, doubled, between two quotes.
std::size_t LongestField(std::size_t iSize) { return 2 * iSize + 2; }

char* PutField(char* oText, std::string_view iField) {
  if (!NeedsQuotes(iField)) return Put(oText, iField);
  *oText++ = '"';
  for (const char c : iField) {
    if (c == '"') *oText++ = '"';
    *oText++ = c;
  }
  *oText++ = '"';
  return oText;
}

}  // namespace

void AppendCsvField(std::string& oText, std::string_view iField) {
  const std::size_t begin = oText.size();
  oText.resize(begin + LongestField(iField.size()));
  oText.resize(static_cast<std::size_t>(PutField(oText.data() + begin, iField) - oText.data()));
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

void AppendTableRow(std::string& oText, std::string_view iIdField, std::string_view iGroup,
                    const GroupTextViews& iTexts) {
  // A row is a few dozen bytes: room for the longest it can be is made at once, instead of the
  // text growing field by field, and what is left over is cut off.
  std::size_t longest = iIdField.size() + 1 + iGroup.size() + kWordCount + kCsvRowEnd.size();
  for (const std::optional<std::string_view>& text : iTexts.Texts) {
    if (text) longest += LongestField(text->size());
  }
  const std::size_t begin = oText.size();
  oText.resize(begin + longest);
  char* at = Put(oText.data() + begin, iIdField);
  *at++ = ',';
  at = Put(at, iGroup);
  for (const std::optional<std::string_view>& text : iTexts.Texts) {
    *at++ = ',';
    if (text) at = PutField(at, *text);
  }
  at = Put(at, kCsvRowEnd);
  oText.resize(static_cast<std::size_t>(at - oText.data()));
}

}  // namespace TavexGps
