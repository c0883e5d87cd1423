#include "listing/JsonLines.h"

#include <nlohmann/json.hpp>

#include "listing/ListingFormat.h"

namespace TavexGps {

namespace {

// U+0085, U+2028 and U+2029 end a line for some line readers (Python's splitlines(), some
// JavaScript tools), and JSON leaves them as they are: escaped, a JSON line stays one line for
// them too. In UTF-8 their lead bytes 0xC2 and 0xE2 never stand inside another character.
void EscapeLineSeparators(std::string& ioText, std::size_t iFrom) {
  std::size_t at = ioText.find_first_of("\xC2\xE2", iFrom);
  if (at == std::string::npos) return;
  std::string escaped;
  for (std::size_t i = at; i < ioText.size(); ++i) {
    const std::string_view rest = std::string_view(ioText).substr(i);
    if (rest.starts_with("\xC2\x85")) {
      escaped.append("\\u0085");
      i += 1;
    } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
      escaped.append(rest[2] == '\xA8' ? "\\u2028" : "\\u2029");
      i += 2;
    } else {
      escaped.push_back(ioText[i]);
    }
  }
  ioText.resize(at);
  ioText.append(escaped);
}

}  // namespace

void AppendJsonString(std::string& oText, std::string_view iText) {
  const std::size_t start = oText.size();
  oText.append(nlohmann::json(iText).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  EscapeLineSeparators(oText, start);
}

void JsonObjectLine::Start(std::string& oText, std::string_view iId) {
  oText.append("{\"id\": ");
  AppendJsonString(oText, iId);
  oText.append(", \"groups\": [");
  ObjectOpen = true;
}

void JsonObjectLine::StartGroup(std::string& oText, std::string_view iName, std::span<const std::uint8_t> iOctets) {
  if (GroupOpen) {
    CloseGroup(oText);
    oText.append(", ");
  }
  oText.append("{\"name\": ");
  AppendJsonString(oText, iName);
  oText.append(", \"octets\": ");
  std::string octets;
  AppendOctets(octets, iOctets);
  AppendJsonString(oText, octets);
  GroupOpen = true;
}

void JsonObjectLine::AddMember(std::string& oText, std::string_view iKey) {
  oText.append(", ");
  AppendJsonString(oText, iKey);
  oText.append(": ");
}

void JsonObjectLine::End(std::string& oText) {
  if (!ObjectOpen) return;
  CloseGroups(oText);
  oText.append("}\n");
}

void JsonObjectLine::End(std::string& oText, std::string_view iKey, std::string_view iValue) {
  if (!ObjectOpen) return;
  CloseGroups(oText);
  oText.append(", ");
  AppendJsonString(oText, iKey);
  oText.append(": ");
  AppendJsonString(oText, iValue);
  oText.append("}\n");
}

void JsonObjectLine::CloseGroups(std::string& oText) {
  if (GroupOpen) CloseGroup(oText);
  oText.push_back(']');
  ObjectOpen = false;
}

void JsonObjectLine::CloseGroup(std::string& oText) {
  oText.push_back('}');
  GroupOpen = false;
}

}  // namespace TavexGps
