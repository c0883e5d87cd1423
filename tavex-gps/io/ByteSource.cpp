#include "io/ByteSource.h"

#include <algorithm>

namespace TavexGps {

std::size_t MemorySource::Read(std::span<char> oBuffer) {
  const std::size_t count = std::min(oBuffer.size(), Rest.size());
  std::copy_n(Rest.data(), count, oBuffer.data());
  Rest.remove_prefix(count);
  return count;
}

}  // namespace TavexGps
