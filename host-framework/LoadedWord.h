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

// Copies iText to oAt, which has room for it, and returns its end: the short texts of markup and
// of a listing's lines in a few moves, without a call.
inline char* Copied(char* oAt, std::string_view iText) {
  const char* text = iText.data();
  const std::size_t size = iText.size();
  if (size >= sizeof(std::uint64_t) && size <= 2 * sizeof(std::uint64_t)) {
    std::memcpy(oAt, text, sizeof(std::uint64_t));
    std::memcpy(oAt + size - sizeof(std::uint64_t), text + size - sizeof(std::uint64_t), sizeof(std::uint64_t));
  } else if (size >= sizeof(std::uint32_t) && size < sizeof(std::uint64_t)) {
    std::memcpy(oAt, text, sizeof(std::uint32_t));
    std::memcpy(oAt + size - sizeof(std::uint32_t), text + size - sizeof(std::uint32_t), sizeof(std::uint32_t));
  } else if (size > 0) {
    std::memcpy(oAt, text, size);
  }
  return oAt + size;
}

}  // namespace StandIn
