#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KELIProperty.h"

namespace StandIn {

// A modelled object of the stand-in host: an in-memory property set (group name to octet
// sequence). An object made without the property interface answers no interface at all.
class Object final : public IUnknown, public KELIProperty {
 public:
  explicit Object(bool iOffersProperties = true);

  void SetProperty(std::string iName, std::vector<std::uint8_t> iOctets);
  // The same, copying into the storage that Clear kept, so that refilling an object allocates nothing.
  void AssignProperty(std::string_view iName, std::span<const std::uint8_t> iOctets);
  // Forgets every property but keeps the storage, so that an object can be reused without allocating.
  void Clear();

  void* QueryInterface(const char* iInterfaceName) override;
  HRESULT GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) override;

 private:
  // The entry of the named property, made (reusing kept storage) when the object has none yet.
  std::pair<std::string, std::vector<std::uint8_t>>& Slot(std::string_view iName);

  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Properties;
  std::size_t PropertyCount = 0;
  bool OffersProperties;
};

}  // namespace StandIn
