#pragma once

#include <bitset>

#include "KELOsmTavexPlugin.h"
#include "words/GroupWords.h"

namespace TavexGps {

// A group's texts as the attributes of its element, for ReadElement. It notes which of the six
// the plug-in asked for, so that a text the element does not read is known and not lost unsaid.
class WordAttributes final : public KELOsmTavexAttributes {
 public:
  explicit WordAttributes(const GroupTexts& iTexts) : Texts(iTexts) {}

  HRESULT GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) override;

  bool Asked(Attribute iAttribute) const { return AskedFor[static_cast<std::size_t>(iAttribute)]; }

 private:
  const GroupTexts& Texts;
  std::bitset<kAttributeCount> AskedFor;
};

}  // namespace TavexGps
