#include "io/BlockedSource.h"

#include <algorithm>
#include <cstring>

namespace TavexGps {

// Fills the whole of oBuffer unless the input ends: a parser that looks at the first bytes for the
// document's encoding must get them at once, whatever the block size.
std::size_t BlockedSource::Read(std::span<char> oBuffer) {
  std::size_t filled = 0;
  while (filled < oBuffer.size()) {
    if (Next == End) {
      Next = 0;
      End = Source.Read(Block);
      if (AfterBlock) AfterBlock();
      if (End == 0) break;
    }
    const std::size_t count = std::min(oBuffer.size() - filled, End - Next);
    std::memcpy(oBuffer.data() + filled, Block.data() + Next, count);
    Next += count;
    filled += count;
  }
  return filled;
}

}  // namespace TavexGps
