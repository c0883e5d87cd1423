/*
 * Answers attribute reads by name from a group's texts, one lookup for each call.
 */
#include "words/WordAttributes.h"

#include <cstddef>
#include <string_view>

namespace TavexGps {

HRESULT WordAttributes::GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) {
  const std::string_view name(iName.CastToCharPtr(), static_cast<std::size_t>(iName.GetLengthInChar()));
  const std::optional<Attribute> word = FindAttribute(name);
  if (!word) return E_FAIL;
  // Marked before the text is looked at, so an attribute without a text still counts as asked for.
  AskedFor[static_cast<std::size_t>(*word)] = true;
  const std::optional<std::string>& text = Texts[*word];
  if (!text || text->empty()) return E_FAIL;
  oValue.Assign(text->data(), text->size());
  return S_OK;
}

}  // namespace TavexGps
