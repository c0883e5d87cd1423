#include "xml/PropertyBlock.h"

#include "KELTavexNames.h"
#include "KELTavexNamespace.h"

namespace TavexGps {

namespace {

constexpr std::string_view kBlockElement = KELTavexBlockElement;
constexpr std::string_view kBlockName = KELTavexWrapperName;

// The unprefixed attribute iName, or null. Every element is asked for its id: inlined with the
// name a constant, each comparison is a test of the length and a load or two, not a call.
inline const XmlAttribute* FindAttribute(const std::vector<XmlAttribute>& iAttributes, std::string_view iName) {
  for (const XmlAttribute& attribute : iAttributes) {
    if (attribute.Prefix.empty() && KELIsName(attribute.LocalName, iName)) return &attribute;
  }
  return nullptr;
}

}  // namespace

bool IsPropertyBlock(std::string_view iPrefix, std::string_view iLocalName,
                     const std::vector<XmlAttribute>& iAttributes) {
  if (!iPrefix.empty() || iLocalName != kBlockElement) return false;
  const XmlAttribute* name = FindAttribute(iAttributes, "name");
  return name != nullptr && name->Value == kBlockName;
}

const std::string_view* OwnId(const std::vector<XmlAttribute>& iAttributes) {
  const XmlAttribute* id = FindAttribute(iAttributes, "id");
  // Points into iAttributes, so it must be used before that vector changes; the parser refills its
  // own at each start tag.
  return id != nullptr && !id->Value.empty() ? &id->Value : nullptr;
}

}  // namespace TavexGps
