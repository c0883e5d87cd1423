#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "KELTavexNames.h"
#include "KELUnicodeString.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

// Has the plug-in load one child element of a block, as a host loads it: ResetValues, then
// ReadElement with iAttributes and DefineElement, both under iName, with ioLoader receiving what
// it defines. Inline, as the loader calls it for every element of every block.
inline void LoadElement(KELOsmTavex::Plugin& ioPlugin, const KELUnicodeString& iName,
                        KELOsmTavexAttributes& iAttributes, KELOsmTavexLoader& ioLoader) {
  ioPlugin.ResetValues();
  ioPlugin.ReadElement(nullptr, iName, nullptr, iAttributes);
  ioPlugin.DefineElement(nullptr, iName, nullptr, ioLoader);
}

// The same for an element of the parser named iLocalName with iAttributes: nothing for an element
// that is none of the groups, of which the plug-in would only say so.
void LoadGroupElement(KELOsmTavex::Plugin& ioPlugin, std::string_view iLocalName,
                      const std::vector<XmlAttribute>& iAttributes, KELOsmTavexLoader& ioLoader);

// A loader that hands each property the plug-in defines on as its group and octets. The plug-in
// defines a property under the name of the element it loads, so a name that is none of the
// groups is passed over.
class GroupDefinitions : public KELOsmTavexLoader {
 public:
  void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) final;

 protected:
  // The plug-in defined iGroup with iOctets, which are valid only during the call.
  virtual void DefineGroup(KELGroup iGroup, std::span<const std::uint8_t> iOctets) = 0;
  ~GroupDefinitions() = default;
};

}  // namespace TavexGps
