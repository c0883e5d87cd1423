#include "plugin/ElementAttributes.h"

#include <cstddef>
#include <string_view>

namespace TavexGps {

namespace {

// Attribute names are a few bytes long: comparing them here, lengths first, is cheaper than a
// call to compare memory.
bool SameName(std::string_view iName, const char* iText, std::size_t iLength) {
  if (iName.size() != iLength) return false;
  for (std::size_t i = 0; i < iLength; ++i) {
    if (iName[i] != iText[i]) return false;
  }
  return true;
}

}  // namespace

HRESULT ElementAttributes::GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) {
  const char* name = iName.CastToCharPtr();
  const auto length = static_cast<std::size_t>(iName.GetLengthInChar());
  for (const XmlAttribute& attribute : Attributes) {
    if (attribute.Prefix.empty() && SameName(attribute.LocalName, name, length)) {
      oValue.Assign(attribute.Value.data(), attribute.Value.size());
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace TavexGps
