/*
 * Buffers input in a vector that this code only enlarges, with Size marking how much of it holds
 * unread bytes.
 */
#include "PendingInput.h"

#include <cstring>

namespace TavexGps {

std::size_t PendingInput::ReadFrom(ByteSource& ioSource) {
  if (Data.size() < Size + kReadSize) Data.resize(Size + kReadSize);
  const std::size_t count = ioSource.Read(std::span<char>(Data.data() + Size, kReadSize));
  Size += count;
  return count;
}

void PendingInput::TakeFront(std::size_t iCount, std::string& oBytes) {
  oBytes.assign(Data.data(), iCount);
  // The ranges overlap when less than half is taken, hence memmove. iCount must not exceed Size.
  std::memmove(Data.data(), Data.data() + iCount, Size - iCount);
  Size -= iCount;
}

}  // namespace TavexGps
