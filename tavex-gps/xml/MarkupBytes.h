#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace TavexGps {

// Where the bytes that text and tags turn on stand among 64 bytes of input: bit i of each mask
// is set when byte i is that one. Most of a document is tags and the text between them, so the
// lexical scanner looks at its bytes through these masks, each byte once.
struct MarkupBytes {
  std::uint64_t Open = 0;        // '<'
  std::uint64_t Close = 0;       // '>'
  std::uint64_t Quote = 0;       // '"'
  std::uint64_t Apostrophe = 0;  // '\''

  friend bool operator==(const MarkupBytes&, const MarkupBytes&) = default;
};

// The masks for iBytes[iAt, iAt + 64), the bits past the end of iBytes clear; iAt <= size.
// Thirty-two bytes are compared at a time where the processor has AVX2, else sixteen with SSE2.
MarkupBytes FindMarkupBytes(std::string_view iBytes, std::size_t iAt);

// The same for the 64 bytes at iBlock by each way there is, for tests that compare them: 0 is
// the portable one (SSE2 where there is SSE2), 1 the AVX2 one. False when the processor cannot
// take way iWay.
bool FindMarkupBytesBy(int iWay, const char* iBlock, MarkupBytes& oFound);

}  // namespace TavexGps
