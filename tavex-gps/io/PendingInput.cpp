#include "io/PendingInput.h"

#include <cstring>
#include <span>

namespace TavexGps {

std::size_t PendingInput::ReadFrom(ByteSource& ioSource) {
  const std::size_t size = Data.size();
  Data.Reserve(size + kReadSize);
  const std::size_t count = ioSource.Read(std::span<char>(Data.data() + size, kReadSize));
  Data.SetSize(size + count);
  return count;
}

void PendingInput::TakeFront(std::size_t iCount, ByteBuffer& ioBytes) {
  Data.Swap(ioBytes);
  // iCount must not exceed the bytes held, or this wraps; with 300 held and 200 taken, 100 are
  // copied.
  const std::size_t rest = ioBytes.size() - iCount;
  Data.SetSize(0);
  Data.Reserve(rest + kReadSize);
  if (rest > 0) std::memcpy(Data.data(), ioBytes.data() + iCount, rest);
  Data.SetSize(rest);
  ioBytes.SetSize(iCount);
}

void PendingInput::PutBack(std::span<const std::string_view> iParts) {
  std::size_t count = 0;
  for (const std::string_view part : iParts) count += part.size();
  const std::size_t size = Data.size();
  Data.Reserve(count + size + kReadSize);
  if (size > 0) std::memmove(Data.data() + count, Data.data(), size);
  char* to = Data.data();
  for (const std::string_view part : iParts) {
    if (part.empty()) continue;
    std::memcpy(to, part.data(), part.size());
    to += part.size();
  }
  Data.SetSize(count + size);
}

}  // namespace TavexGps
