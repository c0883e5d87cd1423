#include "io/BlockedSource.h"

#include <algorithm>
#include <cstring>

namespace TavexGps {

std::size_t BlockedSource::Read(std::span<char> oBuffer) {
  if (Next == End) {
    Next = 0;
    End = Source.Read(Block);
    if (AfterBlock) AfterBlock();
  }
  const std::size_t count = std::min(oBuffer.size(), End - Next);
  std::memcpy(oBuffer.data(), Block.data() + Next, count);
  Next += count;
  return count;
}

}  // namespace TavexGps
