/*
 * Serves bytes from memory, alone or ahead of another source, and gathers a source's chunks into a
 * string.
 */
#include "io/ByteSource.h"

#include <algorithm>

namespace TavexGps {

std::size_t MemorySource::Read(std::span<char> oBuffer) {
  const std::size_t count = std::min(oBuffer.size(), Rest.size());
  std::copy_n(Rest.data(), count, oBuffer.data());
  Rest.remove_prefix(count);
  return count;
}

std::size_t PrefixedSource::Read(std::span<char> oBuffer) {
  const std::size_t count = Prefix.Read(oBuffer);
  // One call never joins the two, so a short count does not mean the end.
  return count > 0 ? count : Rest.Read(oBuffer);
}

void ReadInto(ByteSource& ioSource, std::string& ioText, std::size_t iLimit, bool iToFirstLineEnd) {
  constexpr std::size_t kChunk = std::size_t{64} << 10;
  const std::size_t start = ioText.size();
  while (ioText.size() - start < iLimit) {
    // Searches only what this call appended; bytes after the line feed stay in ioText.
    if (iToFirstLineEnd && ioText.find('\n', start) != std::string::npos) return;
    if (ReadOnto(ioSource, ioText, std::min(kChunk, iLimit - (ioText.size() - start))) == 0) return;
  }
}

}  // namespace TavexGps
