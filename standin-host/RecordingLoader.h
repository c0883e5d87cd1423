#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KELOsmTavexPlugin.h"

namespace StandIn {

// A loader that keeps, in order, every property defined on it.
class RecordingLoader final : public KELOsmTavexLoader {
 public:
  struct Definition {
    std::string Name;
    std::vector<std::uint8_t> Octets;
    bool operator==(const Definition&) const = default;
  };

  void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override;
  const std::vector<Definition>& Definitions() const { return Defined; }
  void Clear() { Defined.clear(); }

 private:
  std::vector<Definition> Defined;
};

}  // namespace StandIn
