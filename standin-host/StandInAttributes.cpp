/*
 * Holds one element's attributes as a list of name and value views and answers the plug-in's
 * lookups by a linear search through it.
 */
#include "StandInAttributes.h"

namespace StandIn {

Attributes::Attributes(std::initializer_list<std::pair<std::string_view, std::string_view>> iAttributes)
    : List(iAttributes) {}

void Attributes::Add(std::string_view iName, std::string_view iValue) { List.emplace_back(iName, iValue); }

void Attributes::Clear() { List.clear(); }

// With a name added twice the first entry wins; on a miss oValue stays untouched.
HRESULT Attributes::GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) {
  const std::string_view name(iName.CastToCharPtr(), static_cast<std::size_t>(iName.GetLengthInChar()));
  for (const auto& [attributeName, value] : List) {
    if (attributeName == name) {
      oValue.Assign(value.data(), value.size());
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace StandIn
