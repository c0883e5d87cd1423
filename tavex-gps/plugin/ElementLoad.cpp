/*
 * Passes parsed elements into the plug-in and the properties it defines back out as groups. Both
 * directions look the name up with KELFindGroup and silently drop one that is no group.
 */
#include "plugin/ElementLoad.h"

#include <cstddef>
#include <optional>

#include "plugin/ElementAttributes.h"

namespace TavexGps {

void LoadGroupElement(KELOsmTavex::Plugin& ioPlugin, std::string_view iLocalName,
                      const std::vector<XmlAttribute>& iAttributes, KELOsmTavexLoader& ioLoader) {
  if (!KELFindGroup(iLocalName)) return;
  const KELUnicodeString name(iLocalName.data(), iLocalName.size());
  ElementAttributes attributes(iAttributes);
  LoadElement(ioPlugin, name, attributes, ioLoader);
}

void GroupDefinitions::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const std::optional<KELGroup> group = KELFindGroup(iName);
  if (!group) return;
  const auto length = static_cast<std::size_t>(iValue.length());
  // An empty sequence has no element 0 to take the address of, so it goes on as an empty span.
  const std::uint8_t* octets = length > 0 ? &iValue[0] : nullptr;
  DefineGroup(*group, std::span(octets, length));
}

}  // namespace TavexGps
