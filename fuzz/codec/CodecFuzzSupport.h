#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CodecRecords.h"

namespace CodecFuzz {

using namespace CodecRecords;

// A broken property: report it and stop, so libFuzzer keeps the input that showed it.
inline void Require(bool iHolds, const char* iProperty) {
  if (iHolds) return;
  std::fprintf(stderr, "codec property broken: %s\n", iProperty);
  std::abort();
}

inline bool SameElementPart(const Values& iLeft, const Values& iRight) {
  return std::memcmp(&iLeft.Mask, &iRight.Mask, sizeof(Values) - offsetof(Values, Mask)) == 0;
}

inline bool SameGlobalPart(const Values& iLeft, const Values& iRight) {
  return std::memcmp(&iLeft, &iRight, offsetof(Values, Mask)) == 0;
}

// The input in a heap buffer of exactly its size, so that the address sanitizer reports any read
// past the length the decoders are given.
inline std::unique_ptr<std::uint8_t[]> ExactCopy(const std::uint8_t* iData, std::size_t iSize) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[iSize]);
  if (iSize != 0) std::memcpy(copy.get(), iData, iSize);
  return copy;
}

}  // namespace CodecFuzz
