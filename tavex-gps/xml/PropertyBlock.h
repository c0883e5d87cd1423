#pragma once

#include <string_view>
#include <vector>

#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// Whether an element is a graphic-property block: an unprefixed Plugin element whose unprefixed
// attribute name is GraphicPropertySet.
bool IsPropertyBlock(std::string_view iPrefix, std::string_view iLocalName,
                     const std::vector<XmlAttribute>& iAttributes);

// The element's id, by which its blocks are known: its unprefixed attribute id when that is not
// empty, else null.
const std::string_view* OwnId(const std::vector<XmlAttribute>& iAttributes);

}  // namespace TavexGps
