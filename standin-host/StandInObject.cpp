#include "StandInObject.h"

#include <cstring>

namespace StandIn {

Object::Object(bool iOffersProperties) : OffersProperties(iOffersProperties) {}

void Object::SetProperty(std::string iName, std::vector<std::uint8_t> iOctets) {
  for (std::size_t i = 0; i < PropertyCount; ++i) {
    if (Properties[i].first == iName) {
      Properties[i].second = std::move(iOctets);
      return;
    }
  }
  if (PropertyCount == Properties.size()) Properties.emplace_back();
  Properties[PropertyCount].first = std::move(iName);
  Properties[PropertyCount].second = std::move(iOctets);
  ++PropertyCount;
}

void Object::Clear() { PropertyCount = 0; }

void* Object::QueryInterface(const char* iInterfaceName) {
  if (OffersProperties && std::strcmp(iInterfaceName, KELIProperty::InterfaceName) == 0) {
    return static_cast<KELIProperty*>(this);
  }
  return nullptr;
}

HRESULT Object::GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) {
  for (std::size_t i = 0; i < PropertyCount; ++i) {
    if (iName == Properties[i].first.c_str()) {
      const auto& octets = Properties[i].second;
      oValue << _SEQUENCE_octet(static_cast<int>(octets.size()), octets.data());
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace StandIn
