/*
 * Keeps named octet sequences in a vector whose first PropertyCount entries are live; the entries
 * past them are spares. Both setters go through Slot, so setting a name twice replaces its octets,
 * and GetPropertyValue searches the live entries alone.
 */
#include "StandInObject.h"

#include <cstdint>

#include "LoadedWord.h"

namespace StandIn {

Object::Object(bool iOffersProperties) : OffersProperties(iOffersProperties) {}

void Object::SetProperty(std::string iName, std::vector<std::uint8_t> iOctets) {
  Slot(iName).second = std::move(iOctets);
}

void Object::AssignProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  Slot(iName).second.assign(iOctets.begin(), iOctets.end());
}

// The reference lasts only until a later call grows the vector, so both setters use it at once.
std::pair<std::string, std::vector<std::uint8_t>>& Object::Slot(std::string_view iName) {
  for (std::size_t i = 0; i < PropertyCount; ++i) {
    if (Properties[i].first == iName) return Properties[i];
  }
  // Grows only when no spare is left: after three properties and a Clear, the next three new names
  // take entries 0 to 2, whose old octets stay until the setter overwrites them.
  if (PropertyCount == Properties.size()) Properties.emplace_back();
  Properties[PropertyCount].first.assign(iName);
  return Properties[PropertyCount++];
}

void Object::Clear() { PropertyCount = 0; }

void* Object::QueryInterface(const char* iInterfaceName) {
  // The name's length first: the comparison of so short a text is then a few moves.
  if (OffersProperties && std::string_view(iInterfaceName) == KELIProperty::InterfaceName) {
    return static_cast<KELIProperty*>(this);
  }
  return nullptr;
}

HRESULT Object::GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) {
  const std::string_view name(iName.CastToCharPtr(), static_cast<std::size_t>(iName.GetLengthInChar()));
  for (std::size_t i = 0; i < PropertyCount; ++i) {
    if (SameShortText(Properties[i].first, name)) {
      const auto& octets = Properties[i].second;
      oValue.AssignOctets(static_cast<int>(octets.size()), octets.data());
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace StandIn
