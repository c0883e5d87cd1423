/*
 * Appends each defined property to a list in call order, copying its octets.
 */
#include "RecordingLoader.h"

namespace StandIn {

void RecordingLoader::DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) {
  const unsigned char* first = &iValue[0];
  Defined.push_back({iName, std::vector<std::uint8_t>(first, first + iValue.length())});
}

}  // namespace StandIn
