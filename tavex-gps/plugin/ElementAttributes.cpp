/*
 * Answers a request for an attribute by searching the parser's list from the front, the first
 * match winning. The output is assigned only on a match, so E_FAIL leaves it untouched.
 */
#include "plugin/ElementAttributes.h"

#include <cstddef>
#include <string_view>

#include "LoadedWord.h"

namespace TavexGps {

HRESULT ElementAttributes::GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) {
  const std::string_view name(iName.CastToCharPtr(), static_cast<std::size_t>(iName.GetLengthInChar()));
  for (const XmlAttribute& attribute : Attributes) {
    if (attribute.Prefix.empty() && StandIn::SameShortText(attribute.LocalName, name)) {
      oValue.Assign(attribute.Value.data(), attribute.Value.size());
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace TavexGps
