#pragma once

#include <cstring>

namespace StandIn {

// The TWord at iAt, which need not be aligned: a load of a size known when compiling, one
// instruction, where a comparison or a copy of the octets would be a call.
template <class TWord>
TWord LoadedAt(const void* iAt) {
  TWord word;
  std::memcpy(&word, iAt, sizeof word);
  return word;
}

}  // namespace StandIn
