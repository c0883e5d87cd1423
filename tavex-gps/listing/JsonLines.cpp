#include "listing/JsonLines.h"

#include <nlohmann/json.hpp>

#include "listing/ListingFormat.h"

namespace TavexGps {

void AppendJsonString(std::string& oText, std::string_view iText) {
  oText.append(nlohmann::json(iText).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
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
