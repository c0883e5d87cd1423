#include "commands/RecordFields.h"

#include "KELTavexNames.h"

namespace TavexGps {

HRESULT DecodeGroup(std::size_t iGroup, std::span<const std::uint8_t> iOctets, DecodedRecord& oRecord) {
  // The decoders take the address of the octets even for an empty sequence.
  static constexpr std::uint8_t kNoOctets[1] = {0};
  const std::uint8_t* octets = iOctets.empty() ? kNoOctets : iOctets.data();
  const auto length = static_cast<std::int32_t>(iOctets.size());
  oRecord = DecodedRecord();
  return iGroup == static_cast<std::size_t>(KELGroup::Global) ? DecodeGlobal(&oRecord, octets, length)
                                                              : DecodeValue(&oRecord, octets, length);
}

const char* StatusName(HRESULT iStatus) { return iStatus == S_OK ? "S_OK" : "E_FAIL"; }

}  // namespace TavexGps
