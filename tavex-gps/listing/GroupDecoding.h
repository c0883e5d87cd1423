#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "KELTavexGPS.h"

namespace TavexGps {

// The octets of the group iGroup (a KELGroup's value) decoded into a cleared oRecord, as the
// plug-in decodes them: VPGlobal by DecodeGlobal, the others by DecodeValue.
HRESULT DecodeGroupOctets(std::size_t iGroup, std::span<const std::uint8_t> iOctets, KELGraphicPropertyValues& oRecord);

}  // namespace TavexGps
