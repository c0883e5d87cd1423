#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "KELOsmTavexPlugin.h"

namespace StandIn {

// The attributes of one element, as views into texts that the caller keeps alive while the
// plug-in reads them: nothing is copied until the plug-in asks for a value.
class Attributes final : public KELOsmTavexAttributes {
 public:
  Attributes() = default;
  Attributes(std::initializer_list<std::pair<std::string_view, std::string_view>> iAttributes);

  void Add(std::string_view iName, std::string_view iValue);
  void Clear();

  HRESULT GetAttributeValue(const KELUnicodeString& iName, KELUnicodeString& oValue) override;

 private:
  std::vector<std::pair<std::string_view, std::string_view>> List;
};

}  // namespace StandIn
