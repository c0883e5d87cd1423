/*
 * Unpacks the octet sequence from a property's value and defines it in the loader.
 */
#include "KELOsmTavexPlugin.h"

namespace KELOsmTavex {

Plugin::~Plugin() = default;

void Plugin::define_property(const char* iName, CORBAAny& iValue, KELOsmTavexLoader& iLoader) {
  _SEQUENCE_octet sequence;
  iValue >> sequence;
  iLoader.DefineProperty(iName, sequence);
}

}  // namespace KELOsmTavex
