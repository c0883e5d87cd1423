#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace StandIn {

// The TWord at iAt, which need not be aligned: a load of a size known when compiling, one
// instruction, where a comparison or a copy of the octets would be a call.
template <class TWord>
TWord LoadedAt(const void* iAt) {
  TWord word;
  std::memcpy(&word, iAt, sizeof word);
  return word;
}

template <class TWord>
bool SameEnds(const char* iLeft, const char* iRight, std::size_t iLength) {
  const std::size_t last = iLength - sizeof(TWord);
  return LoadedAt<TWord>(iLeft) == LoadedAt<TWord>(iRight) &&
         LoadedAt<TWord>(iLeft + last) == LoadedAt<TWord>(iRight + last);
}

// Whether two short texts are the same, a group's or an attribute's name: one of four to sixteen
// octets in two overlapping words a side, without a call.
inline bool SameShortText(std::string_view iLeft, std::string_view iRight) {
  const std::size_t length = iLeft.size();
  if (length != iRight.size()) return false;
  if (length >= sizeof(std::uint64_t) && length <= 2 * sizeof(std::uint64_t)) {
    return SameEnds<std::uint64_t>(iLeft.data(), iRight.data(), length);
  }
  if (length >= sizeof(std::uint32_t) && length < sizeof(std::uint64_t)) {
    return SameEnds<std::uint32_t>(iLeft.data(), iRight.data(), length);
  }
  return iLeft == iRight;
}

}  // namespace StandIn
