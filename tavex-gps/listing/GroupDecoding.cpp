#include "listing/GroupDecoding.h"

#include "KELTavexNames.h"

namespace TavexGps {

HRESULT DecodeGroupOctets(std::size_t iGroup, std::span<const std::uint8_t> iOctets,
                          KELGraphicPropertyValues& oRecord) {
  // The decoders take the address of the octets even for an empty sequence.
  static constexpr std::uint8_t kNoOctets[1] = {0};
  const std::uint8_t* octets = iOctets.empty() ? kNoOctets : iOctets.data();
  const auto length = static_cast<std::int32_t>(iOctets.size());
  oRecord.Clear();
  return iGroup == static_cast<std::size_t>(KELGroup::Global) ? DecodeGlobal(&oRecord, octets, length)
                                                              : DecodeValue(&oRecord, octets, length);
}

}  // namespace TavexGps
