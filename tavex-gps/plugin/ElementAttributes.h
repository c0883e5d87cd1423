#pragma once

#include <vector>

#include "KELOsmTavexPlugin.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// The attributes of the element the plug-in reads, as the parser made them: the list is the
// parser's own, read in place, so nothing is copied until the plug-in asks for a value. The
// plug-in asks by plain names, which no prefixed attribute can match.
class ElementAttributes final : public KELOsmTavexAttributes {
 public:
  explicit ElementAttributes(const std::vector<XmlAttribute>& iAttributes) : Attributes(iAttributes) {}

  HRESULT GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) override;

 private:
  const std::vector<XmlAttribute>& Attributes;
};

}  // namespace TavexGps
